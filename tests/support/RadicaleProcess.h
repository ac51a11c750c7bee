#pragma once

#include <map>
#include <string>
#include <vector>

namespace hd::test {

// A Radicale CardDAV/CalDAV server for one test: a free port on the loopback address, its own
// storage folder and users (htpasswd, plain) in a temporary folder, stopped and removed with the
// object. `https` serves TLS with a self-signed certificate made for it.
class RadicaleProcess {
  public:
    explicit RadicaleProcess(const std::map<std::string, std::string>& users, bool https = false);
    ~RadicaleProcess();
    RadicaleProcess(const RadicaleProcess&) = delete;
    RadicaleProcess& operator=(const RadicaleProcess&) = delete;

    bool Started() const { return m_pid > 0 && m_ready; }
    // "http://127.0.0.1:PORT/" (or https).
    std::string Url() const;
    int Port() const { return m_port; }
    const std::string& Folder() const { return m_dir; }
    // The SHA-256 fingerprint (lower-case hexadecimal) of the TLS certificate.
    std::string CertificateFingerprint() const;
    void Stop();

  private:
    std::string m_dir;
    int m_pid = -1;
    int m_port = 0;
    bool m_https = false;
    bool m_ready = false;
};

// A plain HTTP exchange made with curl, to see and change what a server holds independently of
// the program's client.
struct HttpAnswer {
    int status = 0;
    std::string body;
    std::string etag;
};
HttpAnswer Http(const std::string& method, const std::string& url, const std::string& user,
                const std::string& password, const std::string& body = {},
                const std::vector<std::string>& headers = {});

// Creates an address book or a calendar (with VEVENT and VTODO) at `url` (ending in '/').
bool MakeAddressBook(const std::string& url, const std::string& user, const std::string& password);
bool MakeCalendar(const std::string& url, const std::string& user, const std::string& password);

// A free TCP port on the loopback address.
int FreeLoopbackPort();

}  // namespace hd::test
