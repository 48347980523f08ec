#pragma once

#include "ui/actions/ActionFormServices.h"

#include <QWidget>

namespace quorvane {

class ActionsView;
class Coordinator;
class MainWindowModel;

// The Actions tab: the actions editor over the coordinator's petal layout. Every layout the editor
// hands over goes to the coordinator, which stores it, saves it and rebuilds the rosette; a layout
// changed elsewhere redraws the editor. The main window model's pending draft (a phrase of the
// command bar saved as a petal) opens the editor's form, and is cleared once it has.
class ActionsTab final : public QWidget
{
    Q_OBJECT
public:
    ActionsTab(Coordinator& coordinator, MainWindowModel& model, ActionFormServices forms = {},
               QWidget* parent = nullptr);

    ActionsView* view() const { return m_view; }
    // The pending draft has been taken over by the form.
    void clearDraft();

private:
    Coordinator& m_coordinator;
    MainWindowModel& m_model;
    ActionsView* m_view;
};

} // namespace quorvane
