// Reading and writing whole files in tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace OvTest {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A settings file's lines but the one of the marks of the settings' changes,
// which are drawn at random.
inline std::string settingsLines(const std::string& path)
{
    std::istringstream in(readFile(path));
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SettingOrder=", 0) != 0)
            kept += line + "\n";
    return kept;
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace OvTest
