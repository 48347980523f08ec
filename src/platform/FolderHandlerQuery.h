#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <chrono>

namespace quorvane::platform {

// Asks `xdg-mime` which application opens folders, without waiting for it: `answered` comes once,
// with the desktop entry's name (« org.gnome.Nautilus.desktop »), or empty when the tool is missing,
// fails, or has not answered within the bound (it is then stopped).
class FolderHandlerQuery : public QObject
{
    Q_OBJECT
public:
    explicit FolderHandlerQuery(QObject* parent = nullptr);
    ~FolderHandlerQuery() override;

    void start(std::chrono::milliseconds bound);

signals:
    void answered(const QString& handler);

private:
    void finish(const QString& handler);

    QProcess m_query;
    QTimer m_bound;
    bool m_answered = false;
};

} // namespace quorvane::platform
