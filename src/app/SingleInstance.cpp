/*
 * Keeps one running program per name. Acquire first tries to connect to an existing local server;
 * if one answers, it sends an activate line and reports that another instance runs. Otherwise it
 * removes any leftover socket and listens itself. Each incoming connection whose data begins with
 * "activate" raises Activated, and every connection deletes itself once disconnected. Release
 * closes and deletes the server, and the destructor calls it.
 */
#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace hd::app {
namespace {
constexpr int kWaitMs = 2000;
constexpr const char* kActivate = "activate\n";
}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire() {
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        // A connection within two seconds means another instance owns the name. The write is
        // awaited before disconnecting so the message actually leaves this process.
        if (probe.waitForConnected(kWaitMs)) {
            probe.write(kActivate);
            probe.waitForBytesWritten(kWaitMs);
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Without the socket the program still runs; it just can't be found by a second start.
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_name), qPrintable(m_server->errorString()));
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith("activate")) emit Activated();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

// Safe to call twice or before Acquire: m_server is reset to null and checked first.
void SingleInstance::Release() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

}  // namespace hd::app
