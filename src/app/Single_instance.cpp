#include "app/Single_instance.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace kw {

namespace {
QString lock_file_name()
{
    QString name = QString::fromLatin1(Single_instance::mutex_name);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QStringLiteral(".lock");
}
} // namespace

Single_instance::Single_instance(QString directory)
{
    if (directory.isEmpty())
        directory = default_directory();
    path_ = QDir(directory).filePath(lock_file_name());
}

Single_instance::~Single_instance() = default;

QString Single_instance::default_directory()
{
    // Asked only when the session has a runtime folder; the toolkit warns otherwise.
    QString dir;
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return dir;
}

Single_instance::Outcome Single_instance::acquire()
{
    if (held_)
        return Outcome::this_copy;
    problem_.clear();
    if (const QFileInfo file(path_); file.exists() && !file.isFile()) {
        // A folder, a FIFO or a device: reading it as a lock might block for ever.
        problem_ = describe_failure(QLockFile::UnknownError);
        return Outcome::lock_failed;
    }
    lock_ = std::make_unique<QLockFile>(path_);
    // Never stale by age: a running copy may hold it for days. A lock whose owner is
    // no longer running is still taken over (QLockFile checks the process id).
    lock_->setStaleLockTime(0);
    held_ = lock_->tryLock(0);
    if (!held_ && lock_->error() == QLockFile::LockFailedError && owned_file_without_holder()) {
        // A file of ours that names no running process (cut short, or not a lock at
        // all) blocks nobody: it is taken over like the lock of a dead process.
        lock_->removeStaleLockFile();
        held_ = lock_->tryLock(0);
    }
    if (held_)
        return Outcome::this_copy;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    // Only a live holder means another copy; a lock that cannot be made (a folder in
    // its place, a file that is not ours, no permission) is a fault of its own.
    if (error == QLockFile::LockFailedError && held_by_running_process())
        return Outcome::another_copy;
    problem_ = describe_failure(error);
    return Outcome::lock_failed;
}

bool Single_instance::owned_file_without_holder() const
{
    const QFileInfo file(path_);
    return file.isFile() && file.ownerId() == ::getuid() && !held_by_running_process();
}

bool Single_instance::held_by_running_process() const
{
    const QFileInfo file(path_);
    if (!file.isFile() || file.ownerId() != ::getuid())
        return false;
    qint64 pid = 0;
    QString host, application;
    if (!QLockFile(path_).getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true; // a copy on another machine sharing the folder: cannot tell, assume it runs
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString Single_instance::describe_failure(QLockFile::LockError error) const
{
    const QFileInfo file(path_);
    if (file.isDir())
        return QStringLiteral("w jego miejscu jest folder");
    if (file.exists() && file.ownerId() != ::getuid())
        return QStringLiteral("plik należy do innego użytkownika (%1)").arg(file.owner());
    if (file.exists() && !file.isFile())
        return QStringLiteral("w jego miejscu jest plik specjalny");
    if (error == QLockFile::PermissionError)
        return QStringLiteral("brak uprawnień do zapisu w folderze %1").arg(file.absolutePath());
    return QStringLiteral("nieznany błąd");
}

QString Single_instance::problem_message() const
{
    return QString::fromUtf8(lock_failed_text).arg(path_, problem_);
}

} // namespace kw
