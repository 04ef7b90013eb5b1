// A folder of small style files spread over the 29 style category folders ("<category>/Style
// <n>.stl"), made in /tmp for a style-scan benchmark and removed with the object.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/arranger/CInstrumentQL.h"
#include "tests/stylelib/StyleFileBuilder.h"

struct StyleTree {
    // prefix: the start of the folder's name in /tmp.
    StyleTree(const char* prefix, int files)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        stylefile::StyleFile file = stylefile::TwoSections();
        const stylefile::Bytes bytes = file.Build();
        for (int i = 0; i < files; ++i) {
            const std::string folder = root + "/" + STYLE_CATEGORY[i % STYLE_CATEGORY_COUNT].Name;
            std::filesystem::create_directories(folder);
            std::ofstream out(folder + "/Style " + std::to_string(i) + ".stl", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    ~StyleTree() { std::filesystem::remove_all(root); }
    StyleTree(const StyleTree&) = delete;
    StyleTree& operator=(const StyleTree&) = delete;

    std::string root;
};
