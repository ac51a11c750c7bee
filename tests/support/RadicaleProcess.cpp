/*
 * Runs a Radicale server as a child process for one test and offers helpers that reach it over
 * HTTP. The constructor makes a temporary folder, writes a plain htpasswd file and, if asked, a
 * self-signed certificate. It then makes up to three attempts, each on a fresh loopback port, to
 * start `python3 -m radicale` with its output sent to a log. Each attempt waits until the log
 * reports that port and a connection succeeds. Stop ends the child, and the destructor also
 * removes the folder. Http runs curl and separates the status code, the body and the ETag; the
 * collection helpers build on it.
 */
#include "support/RadicaleProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/SimProcess.h"

namespace hd::test {
namespace {

// Returns true only if a TCP connection to the loopback port succeeds, and closes the socket
// either way.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Rereads the whole log on each call. Both texts may appear anywhere in it, not necessarily on the
// same line.
bool Listening(const std::string& log, int port) {
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("Listening on") != std::string::npos && text.find(":" + std::to_string(port)) != std::string::npos;
}

}  // namespace

// Binding to port 0 makes the system choose a port, which getsockname reads back. After the close,
// another process may take the port before the server binds it. Returns 0 on failure.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return 0;
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

RadicaleProcess::RadicaleProcess(const std::map<std::string, std::string>& users, bool https) : m_https(https) {
    // mkdtemp fills in the X's. On failure m_dir stays empty and no child starts, so Started() is
    // false and the destructor removes nothing.
    char pattern[] = "/tmp/hd-radicale-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    m_dir = pattern;
    {
        // The block closes the file before the server can read it. Passwords are written as given,
        // to match the "plain" encryption option.
        std::ofstream htpasswd(m_dir + "/users");
        for (const auto& [user, password] : users) htpasswd << user << ':' << password << '\n';
    }
    std::vector<std::string> args = {"/usr/bin/python3", "-m", "radicale", "--config", "",
                                      "--storage-filesystem-folder", m_dir + "/collections",
                                      "--auth-type", "htpasswd", "--auth-htpasswd-filename", m_dir + "/users",
                                      "--auth-htpasswd-encryption", "plain", "--logging-level", "info"};
    if (https) {
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" +
                                 m_dir + "/key.pem' -out '" + m_dir + "/cert.pem' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        args.insert(args.end(), {"--server-ssl", "True", "--server-certificate", m_dir + "/cert.pem",
                                 "--server-key", m_dir + "/key.pem"});
    }
    // Each attempt uses a new port and its own copy of the arguments.
    for (int attempt = 0; attempt < 3 && !m_ready; ++attempt) {
        m_port = FreeLoopbackPort();
        std::vector<std::string> run = args;
        run.insert(run.end(), {"--server-hosts", "127.0.0.1:" + std::to_string(m_port)});
        m_pid = ::fork();
        // The child appends to one log shared by all attempts. Listening() also checks the port
        // number, so lines left by an earlier attempt on another port do not count.
        if (m_pid == 0) {
            const std::string log = m_dir + "/server.log";
            std::FILE* out = std::fopen(log.c_str(), "a");
            if (out) {
                ::dup2(fileno(out), STDOUT_FILENO);
                ::dup2(fileno(out), STDERR_FILENO);
            }
            std::vector<char*> argv;
            // argv points into `run`'s strings, which the child keeps until execv. _exit(127) ends
            // a child whose exec failed without running the parent's cleanup.
            for (auto& a : run) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Polls up to 200 times, 50 ms apart, which is about 10 s per attempt.
        for (int i = 0; i < 200 && !m_ready; ++i) {
            int status = 0;
            // A child that has already exited is reaped here, and the next attempt starts.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;  // the port was taken meanwhile, or the server cannot start
            }
            // Only our own server says it listens: with tests running side by side another one may
            // have taken the port meanwhile and would answer a mere connection.
            m_ready = Listening(m_dir + "/server.log", m_port) && Accepts(m_port);
            if (!m_ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

RadicaleProcess::~RadicaleProcess() {
    Stop();
    // The folder is removed only after Stop, so a server is never left running on a deleted
    // folder. Removal errors are ignored.
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

void RadicaleProcess::Stop() {
    // Nothing is done when no child is running.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // After SIGTERM the child gets about 2 s (100 × 20 ms). Then SIGKILL and a blocking wait make
    // sure it is reaped.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string RadicaleProcess::Url() const {
    return std::string(m_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::string RadicaleProcess::CertificateFingerprint() const {
    const RunResult r = RunProgram({"/usr/bin/openssl", "x509", "-in", m_dir + "/cert.pem", "-noout",
                                    "-fingerprint", "-sha256"});
    std::string hex;
    // Only the text after '=' is scanned, because the label before it contains hex digits of its
    // own. The colons are dropped, and A–F become lower case.
    const auto eq = r.out.find('=');
    if (eq == std::string::npos) return hex;
    for (char c : r.out.substr(eq + 1))
        if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(static_cast<char>(std::tolower(c)));
    return hex;
}

HttpAnswer Http(const std::string& method, const std::string& url, const std::string& user,
                const std::string& password, const std::string& body, const std::vector<std::string>& headers) {
    // -k accepts the self-signed certificate. Headers go to stderr and the body to stdout, and -w
    // appends a newline and the status code, so the last line of stdout is the code.
    std::vector<std::string> args = {"/usr/bin/curl", "-s",  "-k", "-X", method, "-u", user + ":" + password,
                                     "-D", "/dev/stderr", "-o", "-", "-w", "\n%{http_code}"};
    for (const auto& h : headers) args.insert(args.end(), {"-H", h});
    // The body is sent on curl's standard input; an empty body sends no data.
    if (!body.empty()) args.insert(args.end(), {"--data-binary", "@-"});
    args.push_back(url);
    const RunResult r = RunProgram(args, body);
    HttpAnswer answer;
    // For example, output "<ok/>\n201" gives status 201 and body "<ok/>". Without any newline,
    // status stays 0.
    const auto nl = r.out.rfind('\n');
    if (nl == std::string::npos) return answer;
    answer.status = std::atoi(r.out.c_str() + nl + 1);
    answer.body = r.out.substr(0, nl);
    std::istringstream head(r.err);
    for (std::string line; std::getline(head, line);) {
        // Only the "ETag:" and "etag:" spellings are matched. Leading spaces and trailing CR and
        // spaces are trimmed, and a later ETag line replaces an earlier one.
        if (line.size() > 5 && (line.rfind("ETag:", 0) == 0 || line.rfind("etag:", 0) == 0)) {
            answer.etag = line.substr(5);
            while (!answer.etag.empty() && (answer.etag.front() == ' ')) answer.etag.erase(0, 1);
            while (!answer.etag.empty() && (answer.etag.back() == '\r' || answer.etag.back() == ' '))
                answer.etag.pop_back();
        }
    }
    return answer;
}

bool MakeAddressBook(const std::string& url, const std::string& user, const std::string& password) {
    const std::string body =
        "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set>"
        "<d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
        "<d:displayname>Friends</d:displayname></d:prop></d:set></d:mkcol>";
    // Only 201 Created counts as success.
    return Http("MKCOL", url, user, password, body, {"Content-Type: application/xml"}).status == 201;
}

bool MakeCalendar(const std::string& url, const std::string& user, const std::string& password) {
    const std::string body =
        "<?xml version=\"1.0\"?><c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set>"
        "<d:prop><d:displayname>Diary</d:displayname><c:supported-calendar-component-set><c:comp name=\"VEVENT\"/>"
        "<c:comp name=\"VTODO\"/></c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    // As with the address book, only 201 Created counts as success.
    return Http("MKCALENDAR", url, user, password, body, {"Content-Type: application/xml"}).status == 201;
}

}  // namespace hd::test
