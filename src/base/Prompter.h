#pragma once

#include <string>
#include <vector>

namespace hd::base {

enum class MessageIcon { None, Error, Question, Warning, Information };

// Which buttons a message shows; the answer is the button pressed.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
};

// The answer an unattended prompter gives: the agreeing button (OK, Yes) when `agree`, else the
// declining one (Cancel, No); a message with OK alone is acknowledged.
inline Answer Agreeing(Buttons buttons, bool agree) {
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return agree ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return agree ? Answer::Yes : Answer::No;
    }
    return Answer::Ok;
}

// Everything an algorithm asks or tells the user goes through here, so the same code runs
// under message boxes in the program and with scripted answers in tests and the CLI.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer Show(const Message& message) = 0;
    // The framework's standard box for an exception caught in a command function.
    virtual void ShowException(const std::string& what) = 0;
};

// Answers every question with a fixed answer and keeps what it was shown, for tests and the CLI.
class ScriptedPrompter : public Prompter {
public:
    explicit ScriptedPrompter(bool sayYes = false) : m_sayYes(sayYes) {}
    Answer Show(const Message& message) override;
    void ShowException(const std::string& what) override { exceptions.push_back(what); }

    std::vector<Message> shown;
    std::vector<std::string> exceptions;

private:
    bool m_sayYes;
};

// Long work reports here and polls for an abort between items.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void SetLabels(const std::string& step, const std::string& counts) = 0;
    virtual void SetBar(int total, int done) = 0;
    virtual bool AbortRequested() = 0;
};

class NullProgress final : public Progress {
public:
    void SetLabels(const std::string&, const std::string&) override {}
    void SetBar(int, int) override {}
    bool AbortRequested() override { return false; }
};

}  // namespace hd::base
