#pragma once

#include <climits>
#include <string>
#include <string_view>

class Dialog;

// Moves values between a dialog's controls and its fields, in one direction per object. When
// reading, a value that fails its check is reported to the user ("Please enter an integer."),
// its control gets the focus, and the rest of the exchange is skipped.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate);

    bool saving() const { return m_saving; }
    bool failed() const { return m_failed; }

    void text(int id, std::string& value);
    void integer(int id, int& value);
    // A number outside the range is reported; the field then holds it all the same.
    void integer(int id, int& value, int minimum, int maximum);
    // The same for a field that may play no part in what the dialog does now (disabled, or of
    // another mode): read when it holds a valid number, else left as it was, without a word.
    // When it takes part, a wrong value is reported with the field's `name` and stops the rest.
    void integer(int id, int& value, int minimum, int maximum, bool used, std::string_view name);
    void check(int id, bool& value);
    // The index of the checked button in the radio group that starts at `firstId`; -1 for none.
    void radio(int firstId, int& index);
    // A combo box's edit text; shown by selecting the equal entry when there is one, or with
    // `byPrefix` the first entry that begins with it (case ignored): a saved part of a name, or
    // a name in another spelling, comes back as the entry of the list.
    void comboText(int id, std::string& value, bool byPrefix = false);
    // The selected entry of a list or combo box; -1 for none.
    void listSelection(int id, int& index);

private:
    void fail(int id, const std::string& message);
    // Shows `value` when loading (false); when saving, true with the field's text.
    bool numberToRead(int id, int value, std::string& text);

    Dialog& m_dialog;
    bool m_saving;
    bool m_failed = false;
};
