#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace kw {

// Makes sure only one copy of the program drives the devices: a lock file held
// until the process ends. A lock left behind by a process that died does not block.
class Single_instance {
public:
    // The name every copy of the program agrees on.
    static constexpr const char* mutex_name = "Yioccf byxvdbsqx sfrlaomdnbxrapr ahxtwwhk tbpglltkaortk";
    static constexpr const char* already_running_text =
        "Wykryto obecność programu KRV58 Vavurizodude w systemie. Program zostanie zamknięty.";
    // %1 the lock file, %2 what is wrong with it.
    static constexpr const char* lock_failed_text =
        "Nie udało się utworzyć pliku blokady %1: %2. Program działa dalej, ale nie może sprawdzić, "
        "czy nie uruchomiono go drugi raz.";

    enum class Outcome {
        this_copy,      // this copy holds the lock
        another_copy,   // a running process holds it
        lock_failed,    // the lock could not be made; problem() says why
    };

    // The lock lives in the given folder; by default the user's runtime folder, or
    // the temporary folder when there is none.
    explicit Single_instance(QString directory = {});
    ~Single_instance();

    // Asking again after this_copy changes nothing.
    Outcome acquire();
    bool held() const { return held_; }
    QString lock_path() const { return path_; }
    // Why the lock could not be made (Polish), after lock_failed.
    const QString& problem() const { return problem_; }
    // lock_failed_text filled in.
    QString problem_message() const;

    static QString default_directory();

private:
    bool held_by_running_process() const;
    bool owned_file_without_holder() const;
    QString describe_failure(QLockFile::LockError error) const;

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
    QString problem_;
};

} // namespace kw
