#include "app/MainWindowModel.h"
#include "app/OpenWindowCount.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;

class TestMainWindowModel : public QObject
{
    Q_OBJECT

private slots:
    // Writes notify only when they change something, except `open`, which has no equality.
    void notifications()
    {
        MainWindowModel model;
        QSignalSpy tab(&model, &MainWindowModel::tabChanged);
        QSignalSpy draft(&model, &MainWindowModel::actionDraftChanged);
        QSignalSpy open(&model, &MainWindowModel::openChanged);
        QCOMPARE(model.tab(), MainTab::history);
        model.setTab(MainTab::history);
        QCOMPARE(tab.size(), 0);
        model.setTab(MainTab::general);
        model.setTab(MainTab::general);
        QCOMPARE(tab.size(), 1);

        const ActionDraft first =
            ActionDraft::make(QStringLiteral("Factures"), {}, std::nullopt, std::nullopt);
        model.setActionDraft(first);
        model.setActionDraft(first);
        QCOMPARE(draft.size(), 1);
        // Same fields, fresh id: another draft.
        model.setActionDraft(ActionDraft::make(QStringLiteral("Factures"), {}, std::nullopt, std::nullopt));
        QCOMPARE(draft.size(), 2);
        model.setActionDraft(std::nullopt);
        model.setActionDraft(std::nullopt);
        QCOMPARE(draft.size(), 3);

        int opened = 0;
        const OpenMainWindow action{[&] { ++opened; }};
        model.setOpen(action);
        model.setOpen(action);
        QCOMPARE(open.size(), 2);
        model.open()->openWindow();
        QCOMPARE(opened, 1);
    }

    // With the onboarding's window open, the main window comes and goes: 1, 2, 1; a close at 0
    // stays at 0.
    void openWindowCount()
    {
        QCOMPARE(OpenWindowCount::value(), 0);
        OpenWindowCount::windowOpened();
        OpenWindowCount::windowOpened();
        QCOMPARE(OpenWindowCount::value(), 2);
        OpenWindowCount::windowClosed();
        QCOMPARE(OpenWindowCount::value(), 1);
        OpenWindowCount::windowClosed();
        OpenWindowCount::windowClosed();
        QCOMPARE(OpenWindowCount::value(), 0);
        OpenWindowCount::windowOpened();
        QCOMPARE(OpenWindowCount::value(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMainWindowModel)
#include "tst_main_window_model.moc"
