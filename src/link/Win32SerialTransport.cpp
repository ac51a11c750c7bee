// Win32 serial port: a COM port opened as a file, with the line settings and time-outs the
// handsets expect. Compiled on Windows only.
#include "link/SerialTransport.h"

#include <windows.h>

namespace hd::link {
namespace {

// Owns the handle it is given and closes it when destroyed; each Read call is counted for
// SystemReads.
class Win32SerialTransport final : public Transport {
public:
    explicit Win32SerialTransport(HANDLE handle) : m_handle(handle) {}
    ~Win32SerialTransport() override { CloseHandle(m_handle); }

    // With the interval time-out and both multipliers at zero, ReadFile waits up to readMs in
    // total and then returns whatever has arrived, so a quiet line gives got < count rather than
    // an error; WriteFile likewise gives up after writeMs.
    bool SetTimeouts(int readMs, int writeMs) override {
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = 0;
        t.ReadTotalTimeoutMultiplier = 0;
        t.ReadTotalTimeoutConstant = static_cast<DWORD>(readMs);
        t.WriteTotalTimeoutMultiplier = 0;
        t.WriteTotalTimeoutConstant = static_cast<DWORD>(writeMs);
        return SetCommTimeouts(m_handle, &t) != 0;
    }

    // The port is opened with abort-on-error, so after a line error reads and writes fail until
    // ClearCommError is called; purging therefore also clears that error state.
    void PurgeInput() override {
        PurgeComm(m_handle, PURGE_RXCLEAR);
        DWORD errors = 0;
        ClearCommError(m_handle, &errors, nullptr);
    }

    void PurgeOutput() override { PurgeComm(m_handle, PURGE_TXCLEAR); }

    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) override {
        DWORD n = 0;
        const BOOL ok = WriteFile(m_handle, bytes, static_cast<DWORD>(count), &n, nullptr);
        written = n;
        error = ok ? 0 : static_cast<int>(GetLastError());
        return ok != 0;
    }

    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override {
        DWORD n = 0;
        const BOOL ok = ReadFile(m_handle, buffer, static_cast<DWORD>(count), &n, nullptr);
        got = n;
        ++m_reads;
        return ok != 0;
    }

    // ClearCommError both reports the input queue size and clears any pending error; 0 is returned
    // when the call fails.
    std::size_t Queued() override {
        DWORD errors = 0;
        COMSTAT stat{};
        if (!ClearCommError(m_handle, &errors, &stat)) return 0;
        return stat.cbInQue;
    }

    std::size_t SystemReads() const override { return m_reads; }

private:
    HANDLE m_handle;
    std::size_t m_reads = 0;
};

// Per-thread result of the last OpenSerialPort, so an open on one thread cannot change what
// another thread reads back.
thread_local bool t_portBusy = false;

}  // namespace

bool LastOpenFoundPortBusy() { return t_portBusy; }

// Only these rates are accepted; any other value makes OpenSerialPort fail before the port is
// touched.
bool IsAcceptedSpeed(int speed) {
    switch (speed) {
        case 110: case 300: case 600: case 1200: case 2400: case 9600:
        case 19200: case 38400: case 57600: case 115200:
            return true;
        default:
            return false;
    }
}

std::unique_ptr<Transport> OpenSerialPort(const std::string& portName, int speed, int readTimeoutMs,
                                          int writeTimeoutMs) {
    // Reset on every call so a busy result from an earlier open is not reported for a later
    // failure of another kind.
    t_portBusy = false;
    if (!IsAcceptedSpeed(speed)) return nullptr;
    // The device-namespace prefix lets names such as COM10 open, as well as COM1 to COM9.
    const std::string path = "\\\\.\\" + portName;
    // Share mode 0 asks for exclusive access to the port.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // COM ports are never shared: one already open elsewhere answers "access denied".
        const DWORD error = GetLastError();
        t_portBusy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        return nullptr;
    }
    SetupComm(h, 4096, 4096);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) {
        CloseHandle(h);
        return nullptr;
    }
    // 8 data bits, no parity, one stop bit; output waits for CTS, RTS follows the input buffer as
    // a hardware handshake, DTR stays raised, and software XON/XOFF is off.
    dcb.BaudRate = static_cast<DWORD>(speed);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = TRUE;
    dcb.XonLim = 100;
    dcb.XoffLim = 100;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    if (!SetCommState(h, &dcb)) {
        CloseHandle(h);
        return nullptr;
    }
    // From here the object owns the handle, so any later return closes it through the destructor.
    auto port = std::make_unique<Win32SerialTransport>(h);
    port->SetTimeouts(readTimeoutMs, writeTimeoutMs);
    SetCommMask(h, EV_TXEMPTY);
    for (int i = 0; i < 2; ++i) {
        port->PurgeInput();
        port->PurgeOutput();
    }
    return port;
}

}  // namespace hd::link
