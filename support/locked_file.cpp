#include "support/locked_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvel {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
#ifdef _WIN32
    const std::string reason = "system error " + std::to_string(GetLastError());
#else
    const std::string reason = std::strerror(errno);
#endif
    throw std::runtime_error(what + (path.empty() ? "" : " " + path.string()) + ": " + reason);
}

}  // namespace

#ifdef _WIN32

namespace {

HANDLE open_handle(const fs::path& path, DWORD disposition) {
    // Shared for delete too, so that the holder can rename the file while it is open.
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool lock_handle(HANDLE handle, bool wait) {
    OVERLAPPED whole{};
    DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace

LockedFile LockedFile::create_new(const fs::path& path) {
    HANDLE handle = open_handle(path, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
        fail("cannot create", path);
    }
    LockedFile file(handle);
    if (!lock_handle(handle, true)) {
        fail("cannot lock", path);
    }
    return file;
}

std::optional<LockedFile> LockedFile::try_lock_existing(const fs::path& path) {
    HANDLE handle = open_handle(path, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return std::nullopt;
        }
        fail("cannot open", path);
    }
    LockedFile file(handle);
    if (!lock_handle(handle, false)) {
        if (GetLastError() == ERROR_LOCK_VIOLATION) {
            return std::nullopt;
        }
        fail("cannot lock", path);
    }
    if (!file.is_at(path)) {
        return std::nullopt;
    }
    return file;
}

LockedFile::~LockedFile() {
    close();
}

void LockedFile::close() noexcept {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

void LockedFile::append(std::string_view bytes) {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle_, zero, nullptr, FILE_END)) {
        fail("cannot write", {});
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written == 0) {
            fail("cannot write", {});
        }
        bytes.remove_prefix(written);
    }
}

std::string LockedFile::read_all() {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN)) {
        fail("cannot read", {});
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr)) {
            fail("cannot read", {});
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, got);
    }
}

void LockedFile::sync() {
    if (!FlushFileBuffers(handle_)) {
        fail("cannot flush", {});
    }
}

bool LockedFile::is_at(const fs::path& path) const {
    HANDLE other =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool same = same_file(handle_, other);
    CloseHandle(other);
    return same;
}

double LockedFile::modified_time() const {
    FILETIME written{};
    if (!GetFileTime(handle_, nullptr, nullptr, &written)) {
        fail("cannot read the time of a file", {});
    }
    ULARGE_INTEGER ticks{};
    ticks.LowPart = written.dwLowDateTime;
    ticks.HighPart = written.dwHighDateTime;
    // 100 ns ticks since 1601-01-01.
    return static_cast<double>(ticks.QuadPart) / 1e7 - 11644473600.0;
}

void sync_directory(const fs::path&) {
    // NTFS journals its folder changes; a folder cannot be flushed like a file.
}

#else

namespace {

constexpr int NO_FILE = -1;

}  // namespace

LockedFile LockedFile::create_new(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail("cannot create", path);
    }
    LockedFile file(fd);
    // flock, not fcntl: its lock belongs to this open file, so another open of the same file
    // in this process is refused too, and closing that other open never drops this lock.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            fail("cannot lock", path);
        }
    }
    return file;
}

std::optional<LockedFile> LockedFile::try_lock_existing(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        fail("cannot open", path);
    }
    LockedFile file(fd);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return std::nullopt;
        }
        if (errno != EINTR) {
            fail("cannot lock", path);
        }
    }
    // The holder may have renamed or removed the file just before it let go.
    if (!file.is_at(path)) {
        return std::nullopt;
    }
    return file;
}

LockedFile::~LockedFile() {
    close();
}

void LockedFile::close() noexcept {
    if (handle_ != NO_FILE) {
        ::close(handle_);
        handle_ = NO_FILE;
    }
}

void LockedFile::append(std::string_view bytes) {
    if (::lseek(handle_, 0, SEEK_END) < 0) {
        fail("cannot write", {});
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write", {});
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string LockedFile::read_all() {
    if (::lseek(handle_, 0, SEEK_SET) < 0) {
        fail("cannot read", {});
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(handle_, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot read", {});
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

void LockedFile::sync() {
    if (::fsync(handle_) != 0) {
        fail("cannot flush", {});
    }
}

bool LockedFile::is_at(const fs::path& path) const {
    struct stat held {};
    struct stat named {};
    if (::fstat(handle_, &held) != 0 || held.st_nlink == 0 || ::stat(path.c_str(), &named) != 0) {
        return false;
    }
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

double LockedFile::modified_time() const {
    struct stat held {};
    if (::fstat(handle_, &held) != 0) {
        fail("cannot read the time of a file", {});
    }
    return static_cast<double>(held.st_mtim.tv_sec) + held.st_mtim.tv_nsec / 1e9;
}

void sync_directory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot open folder", dir);
    }
    const int result = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    if (result != 0) {
        errno = saved;
        fail("cannot flush folder", dir);
    }
}

#endif

LockedFile::LockedFile(LockedFile&& other) noexcept : handle_(other.handle_) {
#ifdef _WIN32
    other.handle_ = INVALID_HANDLE_VALUE;
#else
    other.handle_ = NO_FILE;
#endif
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        close();
        LockedFile taken(std::move(other));
        std::swap(handle_, taken.handle_);
    }
    return *this;
}

}  // namespace tarvel
