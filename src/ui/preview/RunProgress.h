#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace quorvane {

// How far a running plan has got: the operations finished out of the fixed number the run attempts,
// and an optional short notice (the busy message) shown in place of the progress sentence. The
// coordinator owns it for the current run and the progress toast draws it. Main thread only.
//
// Writing a value equal to the stored one stores it silently (notices compare by canonical
// equivalence); only a real change notifies.
class RunProgress final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 done READ done WRITE setDone NOTIFY doneChanged)
    Q_PROPERTY(qint64 total READ total CONSTANT)
    Q_PROPERTY(std::optional<QString> notice READ notice WRITE setNotice NOTIFY noticeChanged)
public:
    explicit RunProgress(qint64 total, QObject* parent = nullptr);

    qint64 done() const { return m_done; }
    void setDone(qint64 done);
    qint64 total() const { return m_total; }
    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& notice);

    // A progress report of the run: `done` becomes the larger of itself and the reported count, so
    // it never goes back.
    void report(qint64 count);

    // How much of the bar is filled: done out of the total (out of 1 for a run of 0 or 1
    // operation). Not clamped; the bar clamps what it draws.
    double fraction() const;
    // "Rangement en cours, <done> sur <total>": what the toast says, and always its accessible
    // label, also while a notice shows.
    QString sentence() const;
    // The visible text: the notice when there is one, else the sentence.
    QString shownText() const;

signals:
    void doneChanged();
    void noticeChanged();

private:
    qint64 m_done = 0;
    const qint64 m_total;
    std::optional<QString> m_notice;
};

} // namespace quorvane
