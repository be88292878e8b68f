/*
 * Binds editor widgets to the model's controls by objectName, so that a user's change goes to the
 * model and every change the model reports is shown on its widget. The subscription made in the
 * constructor and dropped in the destructor calls refresh for each reported name. from_user passes
 * widget input to the model and then emits user_changed. refreshing_ and a signal blocker keep a
 * refresh from being read back as user input.
 */
#include "app/Editor_view.hpp"

#include "widgets/Exception_guard.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace kw {

Editor_view::Editor_view(Editor_model& model, QObject* parent) : QObject(parent), model_(model)
{
    subscription_ = model_.subscribe([this](const std::string& name) { refresh(name); });
}

Editor_view::~Editor_view()
{
    model_.unsubscribe(subscription_);
}

void Editor_view::bind(QWidget* widget)
{
    const std::string name = widget->objectName().toStdString();
    widgets_[name] = widget;
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        // The model keeps radio groups exclusive; the widgets must not do it on their own,
        // or a group could never show "none selected" (a file may say so).
        radio->setAutoExclusive(false);
        // Buttons use clicked, which setChecked does not emit; combo and spin boxes report every
        // index or value change, so refresh blocks their signals while it sets them.
        connect(radio, &QRadioButton::clicked, this, [this, name, widget] { from_user(name, widget); });
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        connect(check, &QCheckBox::clicked, this, [this, name, widget] { from_user(name, widget); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, name, widget] { from_user(name, widget); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, name, widget] { from_user(name, widget); });
    }
    // Shows the model's current state on the widget straight away.
    refresh(name);
}

void Editor_view::bind_text(QLineEdit* edit)
{
    const std::string name = edit->objectName().toStdString();
    texts_[name] = edit;
    refresh(name);
}

QWidget* Editor_view::widget(const std::string& name) const
{
    const auto it = widgets_.find(name);
    // QPointer turns null when its widget is destroyed, so a deleted widget answers null, the same
    // as an unbound name.
    return it == widgets_.end() ? nullptr : it->second.data();
}

void Editor_view::refresh_all()
{
    for (const auto& [name, w] : widgets_)
        refresh(name);
    for (const auto& [name, e] : texts_)
        refresh(name);
}

void Editor_view::from_user(const std::string& name, QWidget* widget)
{
    // Ignores changes that come while a refresh is setting widgets.
    if (refreshing_)
        return;
    // An exception from the model's rules goes to Exception_guard instead of out of the signal
    // handler.
    Exception_guard::run("editor control", [&] {
        if (qobject_cast<QRadioButton*>(widget)) {
            // A click always selects the radio button, also one already selected.
            model_.set_checked(name, true);
            // A click on a selected button that is not auto-exclusive unchecks it; refreshing from
            // the model checks it again.
            refresh(name);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            model_.set_checked(name, check->isChecked());
            // Refreshes the box from the model, because the click has already toggled it on its
            // own.
            refresh(name);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            model_.set_item_index(name, combo->currentIndex());
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            model_.set_value(name, spin->value());
        }
        emit user_changed(QString::fromStdString(name));
    });
}

void Editor_view::refresh(const std::string& name)
{
    // A name bound as a text field only has its text set and is not looked up among the widgets.
    if (const auto t = texts_.find(name); t != texts_.end()) {
        if (t->second)
            t->second->setText(QString::fromStdString(model_.text(name)));
        return;
    }
    const auto it = widgets_.find(name);
    if (it == widgets_.end() || !it->second)
        return;
    QWidget* w = it->second;
    const Control_state s = model_.state(name);
    // The flag is saved and restored, so a refresh nested inside another one does not clear it
    // early.
    const bool was = refreshing_;
    refreshing_ = true;
    {
        // Signals are blocked only while the value is set; setEnabled comes after the blocker is
        // gone.
        const QSignalBlocker quiet(w);
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setChecked(s.checked);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setCurrentIndex(s.item_index);
        else if (auto* spin = qobject_cast<QSpinBox*>(w))
            spin->setValue(int(s.value));
    }
    w->setEnabled(s.enabled);
    refreshing_ = was;
}

} // namespace kw
