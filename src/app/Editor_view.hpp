#pragma once
#include "config/Editor_model.hpp"

#include <QObject>
#include <QPointer>
#include <map>
#include <string>

class QLineEdit;
class QWidget;

namespace kw {

// Keeps the window's editor widgets and the editor model in step. The model holds
// the state and runs every rule; a user's change goes to the model, and every change
// the model reports is shown on its widget (with the widget's own signals quiet).
class Editor_view final : public QObject {
    Q_OBJECT
public:
    explicit Editor_view(Editor_model& model, QObject* parent = nullptr);
    ~Editor_view() override;

    // The widget made for the model control of that name (its objectName); check
    // boxes, radio buttons, combo boxes and spin boxes.
    void bind(QWidget* widget);
    // A read-only text field the model fills (Edit_code, Edit_code2, Edit_code3).
    void bind_text(QLineEdit* edit);

    // Shows the model's whole state on the bound widgets.
    void refresh_all();
    QWidget* widget(const std::string& name) const;

signals:
    // After the user changed a control and the model's rules have run.
    void user_changed(const QString& name);

private:
    void refresh(const std::string& name);
    void from_user(const std::string& name, QWidget* widget);

    Editor_model& model_;
    int subscription_ = 0;
    std::map<std::string, QPointer<QWidget>> widgets_;
    std::map<std::string, QPointer<QLineEdit>> texts_;
    bool refreshing_ = false;
};

} // namespace kw
