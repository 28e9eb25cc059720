// PNG and JPEG for the Windows builds. Debian's framework links the system's libpng and libjpeg
// on Linux, and Debian has no MinGW build of either, so on Windows these two formats are read and
// written with the stb image headers (Debian's libstb-dev), compiled into this unit alone.
// Compiled in place of the framework's own two loaders, inside juce_graphics.

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
// Supplies JUCE's PNG and JPEG loaders through stb, with both formats sharing the helpers in
// stbformats. Reading pulls the whole stream into memory, has stb expand it to RGBA and copies the
// pixels into a JUCE image; writing flattens the image to packed bytes, which stb encodes and
// hands to the output stream through a callback. The STBI macros above must stay ahead of the two
// includes, since the headers read them when included.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wconversion", "-Wsign-conversion", "-Wshadow", "-Wunused-function",
                                    "-Wmissing-field-initializers", "-Wimplicit-fallthrough", "-Wcast-qual",
                                    "-Wdouble-promotion", "-Wfloat-conversion")
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace juce
{
namespace stbformats
{
// The whole stream, which stb decodes from memory.
static MemoryBlock readAll(InputStream& input)
{
    MemoryBlock bytes;
    input.readIntoMemoryBlock(bytes);
    return bytes;
}

static Image decode(InputStream& input)
{
    const auto bytes = readAll(input);
    // stb takes the length as an int, so a larger stream is turned away before the cast below
    // could wrap; an empty one gives a null image too.
    if (bytes.getSize() == 0 || bytes.getSize() > (size_t)std::numeric_limits<int>::max())
        return {};
    int width = 0, height = 0, channelsInFile = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds, while channelsInFile still
    // reports the file's own count.
    auto* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(bytes.getData()), (int)bytes.getSize(),
                                         &width, &height, &channelsInFile, 4);
    if (pixels == nullptr)
        return {};
    // Two channels are grey with alpha and four are RGBA; one or three carry no alpha, so the
    // image becomes plain RGB.
    const bool hasAlpha = channelsInFile == 2 || channelsInFile == 4;
    Image image(hasAlpha ? Image::ARGB : Image::RGB, width, height, hasAlpha);
    {
        // The inner scope ends the write access before the image is returned.
        const Image::BitmapData data(image, Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows are packed without padding: at width 10, pixel (3, 2) starts at byte 4 * (2
                // * 10 + 3) = 92. The size_t casts keep the product from overflowing int.
                const auto* p = pixels + 4 * ((size_t)y * (size_t)width + (size_t)x);
                data.setPixelColour(x, y, Colour(p[0], p[1], p[2], p[3]));
            }
    }
    // The pixel buffer belongs to stb's allocator and has been copied by now.
    stbi_image_free(pixels);
    return image;
}

// Unpremultiplied RGBA (or RGB) bytes, top row first.
static std::vector<unsigned char> pixelsOf(const Image& image, int channels)
{
    std::vector<unsigned char> bytes((size_t)image.getWidth() * (size_t)image.getHeight() * (size_t)channels);
    const Image::BitmapData data(image, Image::BitmapData::readOnly);
    auto* out = bytes.data();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto colour = data.getPixelColour(x, y);
            *out++ = colour.getRed();
            *out++ = colour.getGreen();
            *out++ = colour.getBlue();
            if (channels == 4)
                *out++ = colour.getAlpha();
        }
    return bytes;
}

// stb's write callback: context is the OutputStream whose address the writers pass, and it may be
// called many times for one image.
static void writeTo(void* context, void* data, int size)
{
    static_cast<OutputStream*>(context)->write(data, (size_t)size);
}

// Consumes the bytes it compares, so the caller must rewind before decoding, which reads from the
// current position. A stream that ends early yields zeros, which match no byte of either
// signature.
static bool startsWith(InputStream& input, std::initializer_list<uint8> magic)
{
    for (auto expected : magic)
        if ((uint8)input.readByte() != expected)
            return false;
    return true;
}
} // namespace stbformats

PNGImageFormat::PNGImageFormat() {}
PNGImageFormat::~PNGImageFormat() {}

String PNGImageFormat::getFormatName()
{
    return "PNG";
}

bool PNGImageFormat::usesFileExtension(const File& f)
{
    return f.hasFileExtension("png");
}

bool PNGImageFormat::canUnderstand(InputStream& in)
{
    return stbformats::startsWith(in, {0x89, 'P', 'N', 'G'});
}

Image PNGImageFormat::decodeImage(InputStream& in)
{
    return stbformats::decode(in);
}

bool PNGImageFormat::writeImageToStream(const Image& image, OutputStream& out)
{
    if (!image.isValid())
        return false;
    // The channel count must agree in pixelsOf, the encoder and the row stride, here width *
    // channels bytes.
    const int channels = image.hasAlphaChannel() ? 4 : 3;
    const auto pixels = stbformats::pixelsOf(image, channels);
    return stbi_write_png_to_func(stbformats::writeTo, &out, image.getWidth(), image.getHeight(), channels,
                                  pixels.data(), image.getWidth() * channels) != 0;
}

// The negative start value means "no quality chosen" and is resolved when writing.
JPEGImageFormat::JPEGImageFormat()
    : quality(-1.0f)
{
}
JPEGImageFormat::~JPEGImageFormat() {}

void JPEGImageFormat::setQuality(float newQuality)
{
    quality = newQuality;
}

String JPEGImageFormat::getFormatName()
{
    return "JPEG";
}

bool JPEGImageFormat::usesFileExtension(const File& f)
{
    return f.hasFileExtension("jpeg;jpg");
}

bool JPEGImageFormat::canUnderstand(InputStream& in)
{
    return stbformats::startsWith(in, {0xFF, 0xD8});
}

Image JPEGImageFormat::decodeImage(InputStream& in)
{
    return stbformats::decode(in);
}

bool JPEGImageFormat::writeImageToStream(const Image& image, OutputStream& out)
{
    if (!image.isValid())
        return false;
    // Three channels: alpha is dropped, not blended against a background.
    const auto pixels = stbformats::pixelsOf(image, 3);
    // As the framework's own writer: a negative quality is its default, 85 of 100.
    const int stbQuality = quality < 0.0f ? 85 : jlimit(1, 100, roundToInt(quality * 100.0f));
    // A quality of 0.5 gives 50, and 1.5 is held at 100. 0 becomes 1, because stb takes a quality
    // of 0 as a request for its own default.
    return stbi_write_jpg_to_func(stbformats::writeTo, &out, image.getWidth(), image.getHeight(), 3,
                                  pixels.data(), stbQuality) != 0;
}
} // namespace juce
