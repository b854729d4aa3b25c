/*
 * Builds the sources that the sprite-file tests feed to the sprite tool, and reads the results
 * back. Table makes the colour bytes that the PNG and PCX writers embed; Sffmake then runs the
 * tool in a folder and captures its output and exit status; Pixels and Colour look into a file
 * once it has been read. The functions share no state, so the caller sets the order: sources
 * first, then the run.
 */
#include "sff/sff_fixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "imaging/png_writer.h"

Bytes Table(int salt) {
    Bytes t;
    for (int i = 0; i < 256; ++i)
        t.insert(t.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(salt),
                           static_cast<uint8_t>(255 - i)});
    return t;
}

void WriteIndexedPng(const std::string& path, int w, int h, const Bytes& pixels, const Bytes& table,
                     int colorType) {
    PngContent png;
    png.width = w;
    png.height = h;
    png.colorType = colorType;
    png.samples.assign(pixels.begin(), pixels.end());
    if (colorType == 3) png.palette = table;
    WritePng(path, png);
}

void WritePcx(const std::string& path, int w, int h, const Bytes& pixels, const Bytes& table) {
    std::string f(128, '\0');
    const int bytesPerLine = w + (w & 1);
    f[0] = 0x0A;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    f[8] = static_cast<char>(w - 1);
    f[10] = static_cast<char>(h - 1);
    f[65] = 1;
    f[66] = static_cast<char>(bytesPerLine);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < bytesPerLine; ++x) {
            const uint8_t v = x < w ? pixels[static_cast<std::size_t>(y * w + x)] : 0;
            // In PCX a byte of 0xC0 or more starts a run, so such a pixel goes out as a run of
            // one: 200 becomes C1 C8.
            if (v >= 0xC0) f += static_cast<char>(0xC1);
            f += static_cast<char>(v);
        }
    f += '\x0C';
    f.append(table.begin(), table.end());
    WriteBytes(path, f);
}

ProgramRun Sffmake(const std::string& folder, const std::string& args) {
    const std::string command =
        "cd '" + folder + "' && '" VELMORA_SFFMAKE_PATH "' " + args + " 2>&1";
    ProgramRun run;
    std::FILE* p = ::popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Bytes Pixels(const SffFile& f, std::size_t i) {
    Bytes p;
    std::string reason;
    EXPECT_TRUE(SffSpritePixels(f, i, &p, &reason)) << reason;
    return p;
}

Bytes Colour(const SffFile& f, std::size_t palette, std::size_t k) {
    const Bytes c = SffPaletteColours(f, palette);
    // Stored colours are four bytes apart, so colour 2 starts at byte 8; the fourth byte is left
    // out.
    return {c[4 * k], c[4 * k + 1], c[4 * k + 2]};
}
