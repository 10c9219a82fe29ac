// The fuzz targets' reading of one input as several: texts parted by zero bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace OvFuzz {

// The zero-byte separated texts of input, count of them: the last holds the rest, zero bytes
// and all, and those the input lacks are empty.
inline std::vector<std::string> splitAtZeros(const std::string& input, std::size_t count)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() + 1 < count) {
        const std::size_t end = input.find('\0', start);
        if (end == std::string::npos)
            break;
        out.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    out.push_back(start <= input.size() ? input.substr(start) : std::string());
    out.resize(count);
    return out;
}

} // namespace OvFuzz
