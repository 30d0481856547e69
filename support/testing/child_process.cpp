#include "support/testing/child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace tarvel::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::filesystem::path& working_dir) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv_storage;
    argv_storage.push_back(program.string());
    argv_storage.insert(argv_storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argv_storage) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
        }
        if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    output_fd_ = fds[0];
    reader_ = std::thread([this] { reap_output(); });
}

ChildProcess::~ChildProcess() {
    if (running()) {
        signal(SIGTERM);
        if (wait(std::chrono::seconds(3)) < 0) {
            signal(SIGKILL);
            wait(std::chrono::seconds(3));
        }
    }
    if (reader_.joinable()) {
        reader_.join();
    }
    if (output_fd_ >= 0) {
        close(output_fd_);
    }
}

void ChildProcess::reap_output() {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(output_fd_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<size_t>(n));
    }
    std::lock_guard lock(mutex_);
    output_closed_ = true;
}

std::string ChildProcess::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

bool ChildProcess::wait_for_output(const std::string& text,
                                   std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            if (output_.find(text) != std::string::npos) {
                return true;
            }
            if (output_closed_) {
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ChildProcess::signal(int signo) {
    if (pid_ > 0 && exit_code_ < 0) {
        kill(pid_, signo);
    }
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (exit_code_ >= 0) {
        return exit_code_;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // The reader may still be draining the pipe; callers read the output next.
            auto drain_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            for (;;) {
                {
                    std::lock_guard lock(mutex_);
                    if (output_closed_) {
                        break;
                    }
                }
                if (std::chrono::steady_clock::now() >= drain_deadline) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return exit_code_;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ChildProcess::running() {
    return exit_code_ < 0 && wait(std::chrono::milliseconds(0)) < 0;
}

HoldingChild::HoldingChild(const std::function<void()>& hold) {
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        hold();
        const char done = 1;
        if (write(ready[1], &done, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char done = 0;
    holding_ = pid_ > 0 && read(ready[0], &done, 1) == 1;
    close(ready[0]);
}

HoldingChild::~HoldingChild() {
    kill();
}

bool HoldingChild::kill() {
    if (pid_ <= 0) {
        return false;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return reaped;
}

int free_tcp_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace tarvel::testing
