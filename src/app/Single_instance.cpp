#include "app/Single_instance.hpp"

#include <QDir>
#include <QStandardPaths>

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

bool Single_instance::acquire()
{
    if (held_)
        return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // Never stale by age: a running copy may hold it for days. A lock whose owner is
    // no longer running is still taken over (QLockFile checks the process id).
    lock_->setStaleLockTime(0);
    held_ = lock_->tryLock(0);
    if (!held_)
        lock_.reset();
    return held_;
}

} // namespace kw
