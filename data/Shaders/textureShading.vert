#version 330 core
// Every quad of the game: positions in pixels through the camera matrix, a colour, and texture and
// mask coordinates with v = 0 at the bottom of the picture.

in vec2 vertexPosition;
in vec4 vertexColor;
in vec2 vertexUV;
layout(location = 3) in vec2 vertexMaskUV;

out vec4 fragmentColor;
out vec2 fragmentUV;
out vec2 fragmentMaskUV;

uniform mat4 P;

void main()
{
    gl_Position = P * vec4(vertexPosition, 0.0, 1.0);
    fragmentColor = vertexColor;
    // Pictures are uploaded top row first, so the top row sits at t = 0 in the texture.
    fragmentUV = vec2(vertexUV.x, 1.0 - vertexUV.y);
    fragmentMaskUV = vec2(vertexMaskUV.x, 1.0 - vertexMaskUV.y);
}
