#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// A file held open under an exclusive lock for as long as the object lives, so that another
// program of the suite (or another part of this one) that looks at the file can tell that it
// is being written and leaves it alone. The lock goes with the open file, not with its name:
// it stays across a rename and ends when the file is closed or the process ends, a crash
// included. The only platform-specific code of the suite's file handling lives behind this
// class and sync_directory.
//
// Threads: one object is used by one thread at a time.
class LockedFile {
  public:
    // Creates `path`, which must not exist, and locks it. Throws std::runtime_error with the
    // system's reason.
    static LockedFile create_new(const std::filesystem::path& path);

    // Opens the existing `path` and locks it without waiting. Nothing when another holder has
    // the lock, or when the file was renamed or removed while the lock was taken (`path` no
    // longer names it). Throws std::runtime_error on other failures.
    static std::optional<LockedFile> try_lock_existing(const std::filesystem::path& path);

    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    // Closes the file, which ends the lock.
    ~LockedFile();

    // Writes all of `bytes` at the end of the file. Throws std::runtime_error.
    void append(std::string_view bytes);
    // The whole content. Throws std::runtime_error.
    std::string read_all();
    // Returns once everything written has reached the disk. Throws std::runtime_error.
    void sync();
    // Whether `path` still names this very file.
    bool is_at(const std::filesystem::path& path) const;
    // The file's last modification, seconds since the epoch. Throws std::runtime_error.
    double modified_time() const;
    // Closes the file and ends the lock now; errors are ignored.
    void close() noexcept;

  private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit LockedFile(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Makes the names in `dir` durable (a file created, renamed or removed there survives a power
// cut once this returns). Throws std::runtime_error; does nothing where the platform keeps
// folder changes durable by itself.
void sync_directory(const std::filesystem::path& dir);

}  // namespace tarvel
