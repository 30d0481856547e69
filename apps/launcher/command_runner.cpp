#include "apps/launcher/command_runner.h"

#include <QProcess>

namespace tarvel::launcher {

CommandResult ProcessRunner::run(const QString& program, const QStringList& arguments,
                                 double timeout_s, const QString& working_dir) {
    CommandResult result;
    QProcess process;
    if (!working_dir.isEmpty()) {
        process.setWorkingDirectory(working_dir);
    }
    process.start(program, arguments);
    if (!process.waitForStarted(static_cast<int>(timeout_s * 1000.0))) {
        result.errors = process.errorString();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(static_cast<int>(timeout_s * 1000.0))) {
        result.timed_out = true;
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

}  // namespace tarvel::launcher
