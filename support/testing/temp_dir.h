#pragma once

#include <filesystem>
#include <string>

namespace tarvel::testing {

// A fresh folder below the system's temporary folder, removed with everything in it when the
// object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `content` to `name` inside the folder and returns the full path.
    std::filesystem::path write(const std::string& name, const std::string& content) const;

  private:
    std::filesystem::path path_;
};

// Everything in `path`, read as bytes.
std::string read_file(const std::filesystem::path& path);

// The folder of the programs under test (build/bin).
std::filesystem::path programs_dir();

}  // namespace tarvel::testing
