#ifndef _included_earth_pictures_h
#define _included_earth_pictures_h

// The map pictures of the shipped data read as plain pixels, and the pixel
// a map point falls in, as the territory tests pick it. The world library
// has no picture loader of its own (pictures belong to the renderer), so
// the tests read the uncompressed BMPs the data set ships themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "math/fixed.h"
#include "test_support.h"

struct PixelColour
{
    int r = 0;
    int g = 0;
    int b = 0;
};

class EarthPicture
{
public:
    // Reads an uncompressed BMP of 4, 8 or 24 bits per pixel, rows bottom
    // up; a file it cannot read leaves the picture empty (width 0).
    explicit EarthPicture(const std::string &path)
    {
        std::string data = ReadWholeFile(path);
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(data.data());
        auto u16 = [&](size_t at) { return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8; };
        auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
        if (data.size() < 54 || data[0] != 'B' || data[1] != 'M' || u32(30) != 0) return;
        uint32_t offset = u32(10);
        int width = static_cast<int32_t>(u32(18));
        int height = static_cast<int32_t>(u32(22));
        int bits = u16(28);
        if (width <= 0 || height <= 0 || (bits != 4 && bits != 8 && bits != 24)) return;
        size_t rowBytes = ((size_t(width) * bits + 31) / 32) * 4;
        if (offset + rowBytes * height > data.size()) return;
        std::vector<PixelColour> palette;
        for (size_t at = 54; at + 4 <= offset && palette.size() < 256; at += 4) {
            palette.push_back({ bytes[at + 2], bytes[at + 1], bytes[at] });
        }
        m_pixels.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            const unsigned char *row = bytes + offset + rowBytes * y;
            for (int x = 0; x < width; ++x) {
                PixelColour &out = m_pixels[size_t(y) * width + x];
                if (bits == 24) {
                    out = { row[x * 3 + 2], row[x * 3 + 1], row[x * 3] };
                    continue;
                }
                unsigned index = bits == 8 ? row[x] : (x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4);
                if (index < palette.size()) out = palette[index];
            }
        }
        m_width = width;
        m_height = height;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Row 0 is the bottom row; outside the picture reads opaque black.
    PixelColour At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
        return m_pixels[size_t(y) * m_width + x];
    }

    // Each channel above the threshold.
    bool Above(int x, int y, int threshold) const
    {
        PixelColour c = At(x, y);
        return c.r > threshold && c.g > threshold && c.b > threshold;
    }

    // The pixel of a map point (longitude -180..180, latitude -100..100 over
    // the whole picture), every step in Fixed arithmetic and truncated.
    int PixelX(Fixed longitude) const
    {
        return (((longitude + Fixed(180)) * Fixed(m_width)) / Fixed(360)).IntValue();
    }
    int PixelY(Fixed latitude) const
    {
        return (((latitude + Fixed(100)) * Fixed(m_height)) / Fixed(200)).IntValue();
    }

    // The pixel at a map point, with the territory tests' clamping of the
    // longitude; latitudes beyond the map read as black.
    PixelColour AtPoint(Fixed longitude, Fixed latitude) const
    {
        if (latitude.DoubleValue() > 100 || latitude.DoubleValue() < -100) return {};
        if (longitude.DoubleValue() < -180) longitude = Fixed(-180);
        if (longitude.DoubleValue() > 180) longitude = Fixed(179);
        return At(PixelX(longitude), PixelY(latitude));
    }
    bool AbovePoint(Fixed longitude, Fixed latitude, int threshold) const
    {
        PixelColour c = AtPoint(longitude, latitude);
        return c.r > threshold && c.g > threshold && c.b > threshold;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<PixelColour> m_pixels;
};

#endif
