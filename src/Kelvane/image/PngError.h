#pragma once
// Error codes of the PNG decoder. The numbers reach players in "decodePNG failed with error code: N",
// so they must stay as they are. 16 cannot happen (the code-length alphabet has only 19 symbols).

namespace Kelvane {

enum PngError : int {
    PngOk = 0,
    PngHuffmanDataEnded = 10,
    PngHuffmanCodeInvalid = 11,
    PngRepeatPreviousPastEnd = 13,
    PngRepeatZeroPastEnd = 14,
    PngLongRepeatZeroPastEnd = 15,
    PngCodeLengthSymbolInvalid = 16,
    PngDistanceSymbolInvalid = 18,
    PngReservedBlockType = 20,
    PngStoredLengthMismatch = 21,
    PngStoredBlockPastEnd = 23,
    PngZlibCheckFailed = 24,
    PngZlibMethodInvalid = 25,
    PngZlibPresetDictionary = 26,
    PngFileTooShort = 27,
    PngBadSignature = 28,
    PngFirstChunkNotHeader = 29,
    PngChunkHeaderPastEnd = 30,
    PngColourTypeInvalid = 31,
    PngCompressionMethodInvalid = 32,
    PngFilterMethodInvalid = 33,
    PngInterlaceMethodInvalid = 34,
    PngChunkDataPastEnd = 35,
    PngFilterTypeInvalid = 36,
    PngBitDepthInvalid = 37,
    PngPaletteTooLarge = 38,
    PngTransparencyPastPalette = 39,
    PngGreyKeyLength = 40,
    PngColourKeyLength = 41,
    PngTransparencyWithAlpha = 42,
    PngPaletteIndexInvalid = 46,
    PngPaletteIndexInvalidSmall = 47,
    PngEmptyInput = 48,
    PngDynamicHeaderPastEnd = 49,
    PngRepeatBitsPastEnd = 50,
    PngLengthBitsPastEnd = 51,
    PngBlockHeaderPastEnd = 52,
    PngZlibTooShort = 53,
    PngCodeLengthsInvalid = 55,
    PngChunkLengthTooLarge = 63,
    PngEndOfBlockMissing = 64,
    PngUnknownCriticalChunk = 69,
    PngImageEmpty = 70,            // width or height of 0
    PngImageTooLarge = 71,         // width or height above pngMaxSide
    PngImageDataTooShort = 72,     // fewer decompressed bytes than the scanlines need
    PngImageDataTooLong = 73,      // more decompressed bytes than the scanlines need
    PngDistanceTooFar = 74,        // a back-reference before the start of the output
    PngRepeatWithoutPrevious = 75, // code length 16 with no length before it
    PngImageDecodedTooLarge = 76,  // scanlines and RGBA pixels together above pngMaxDecodedBytes (256 MiB)
    PngLiteralSymbolInvalid = 77,  // literal/length symbol 286 or 287, which DEFLATE does not use
};

} // namespace Kelvane
