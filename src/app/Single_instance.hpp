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

    // The lock lives in the given folder; by default the user's runtime folder, or
    // the temporary folder when there is none.
    explicit Single_instance(QString directory = {});
    ~Single_instance();

    // True when this copy now holds the lock (or already held it); false when another
    // running copy holds it.
    bool acquire();
    bool held() const { return held_; }
    QString lock_path() const { return path_; }

    static QString default_directory();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

} // namespace kw
