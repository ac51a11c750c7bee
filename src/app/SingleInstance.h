#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace hd::app {

// One running program per user session: the first start listens on a local socket named after
// the program; a later start finds it, asks it to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = "HandsetDesk", QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first instance (it now listens); false after a running instance was
    // asked to activate itself.
    bool Acquire();
    // Stops listening, so that a restarted program can take over.
    void Release();

signals:
    void Activated();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

}  // namespace hd::app
