#pragma once

#include "app/GeneralServices.h"
#include "ui/mainwindow/AdvancedSettings.h"
#include "ui/mainwindow/GeneralView.h"

#include <QWidget>

namespace quorvane {

class GeneralController;

// The General tab: its own controller (launch at login, the language row) and consents, gathered
// with the shortcuts, the option's state and the updates into one `GeneralView`, whose every action
// goes to the service that carries it out. While a recorder listens, both global keys are released,
// so that the keys pressed reach the recorder; when it stops, each role without a key is registered
// again with its stored shortcut, before a recorded one replaces it. Launch at login is read again
// when the tab shows and whenever the application becomes active. The view follows every change of
// what it shows without polling.
class GeneralTab final : public QWidget
{
    Q_OBJECT
public:
    GeneralTab(GeneralServices services, QWidget* parent = nullptr);
    ~GeneralTab() override;

    static const QString showsAdvancedKey; // "general.showsAdvanced"

    GeneralController* controller() const { return m_controller; }
    GeneralView* view() const { return m_view; }
    const AdvancedSettings& advanced() const { return m_advanced; }
    // The view's values from the services, now.
    GeneralView::Inputs inputs() const;

public slots:
    // The option's state or size moved.
    void packChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void present();
    void shortcutRecordingChanged(bool recording);
    void chooseLanguage(const std::optional<QString>& language);
    void changeAdvanced(const AdvancedSettings& advanced);

    GeneralServices m_services;
    GeneralController* m_controller;
    AdvancedSettings m_advanced;
    GeneralView* m_view;
};

} // namespace quorvane
