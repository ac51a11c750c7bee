#pragma once

#include <QString>
#include <vector>

namespace hd::exchange {

// A value that an import or export left out or changed on the way, named so that the user can
// put it back by hand: the contact's name (or the item's text), the field, the value as the
// source held it, and why.
struct DroppedValue {
    QString contact;
    QString field;
    QString value;
    QString reason;
    bool operator==(const DroppedValue&) const = default;
};

using DroppedValues = std::vector<DroppedValue>;

// Why values are left out or changed.
inline const char* const kReasonNotKept = "not kept by the phone";
inline const char* const kReasonKindMissing = "this memory keeps no such kind";
inline const char* const kReasonNotDialling = "not a dialling number";
inline const char* const kReasonExtension = "extension kept apart, not dialled";
inline const char* const kReasonShortened = "shortened to the limit of the phone or file";
inline const char* const kReasonUnterminated = "card cut off before END:VCARD";
inline const char* const kReasonCharset = "changed to the phone's character set";
inline const char* const kReasonCodePage = "characters outside the code page written as '?'";
inline const char* const kReasonKindNotKept = "this organizer keeps no such kind; not written";
inline const char* const kReasonLineBreak = "line breaks or quotes the phone cannot keep changed";
inline const char* const kReasonRepeatedKind = "the phone keeps one number of each kind";
inline const char* const kReasonNoProperty = "no address-book property of its kind left";

}  // namespace hd::exchange
