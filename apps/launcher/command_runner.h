#pragma once

#include <QString>
#include <QStringList>

namespace tarvel::launcher {

// What running a program gave.
struct CommandResult {
    bool started = false;  // false: the program could not be started (not found, not allowed)
    bool timed_out = false;
    int exit_code = -1;
    QString output;  // standard output
    QString errors;  // standard error, or why it could not be started
    bool succeeded() const { return started && !timed_out && exit_code == 0; }
};

// Runs a program to its end, or kills it after `timeout_s`. Tests replace it. UI thread.
class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    virtual CommandResult run(const QString& program, const QStringList& arguments,
                              double timeout_s, const QString& working_dir = {}) = 0;
};

// The real runner, with QProcess. It waits on the calling thread.
class ProcessRunner final : public CommandRunner {
  public:
    CommandResult run(const QString& program, const QStringList& arguments, double timeout_s,
                      const QString& working_dir = {}) override;
};

}  // namespace tarvel::launcher
