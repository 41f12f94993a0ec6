#pragma once

#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // The full path of a name inside the folder ('/' separated).
    std::string file(std::string_view name) const;
    // Writes a file (creating its folders) and returns its full path.
    std::string write(std::string_view name, std::string_view content) const;
    std::string read(std::string_view name) const;
    std::string makeDir(std::string_view name) const;

private:
    std::string m_path;
};
