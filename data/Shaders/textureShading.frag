#version 330 core
// The texture tinted by the vertex colour; the mask's alpha cuts the quad's shape.

in vec4 fragmentColor;
in vec2 fragmentUV;
in vec2 fragmentMaskUV;

out vec4 color;

uniform sampler2D genericTexture;
uniform sampler2D maskTexture;

void main()
{
    vec4 texel = texture(genericTexture, fragmentUV);
    float mask = texture(maskTexture, fragmentMaskUV).a;
    color = fragmentColor * texel * vec4(1.0, 1.0, 1.0, mask);
}
