#pragma once

#include <QDBusConnection>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane::platform {

// The desktop's own folder chooser, through the XDG file chooser portal: the dialog a person knows
// from their other programs, in their language, with their bookmarks. Asking waits (events keep
// being handled) until the person answers.
class PortalFolderChooser final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        chosen,
        cancelled,  // the person closed the chooser
        unavailable // no portal answered: another chooser must be used
    };
    struct Answer
    {
        Outcome outcome = Outcome::unavailable;
        QStringList folders; // when chosen: their absolute paths, at least one

        friend bool operator==(const Answer&, const Answer&) = default;
    };

    explicit PortalFolderChooser(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    // `parentWindow`: the portal's identifier of the window the chooser belongs to ("x11:<hex id>",
    // or empty); `acceptLabel`: the text of its button; `current`: where it opens; `multiple`:
    // several folders may be chosen at once.
    Answer choose(const QString& parentWindow, const QString& title, const QString& acceptLabel,
                  const std::optional<QString>& current, bool multiple = false);

private slots:
    void responded(uint response, const QVariantMap& results);

private:
    QDBusConnection m_bus;
    std::optional<Answer> m_answer;
    QEventLoop* m_loop = nullptr;
    int m_requests = 0;
};

} // namespace quorvane::platform
