#include "platform/data_exchange.h"

#include "platform/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

DataExchange::DataExchange(Dialog& dialog, bool saveAndValidate)
    : m_dialog(dialog), m_saving(saveAndValidate)
{
}

void DataExchange::fail(int id, const std::string& message)
{
    m_failed = true;
    m_dialog.messageBox(message, kApplicationName, MessageIcon::Warning);
    Control& control = m_dialog.control(id);
    control.setFocus();
    if (auto* edit = dynamic_cast<Edit*>(&control))
        edit->selectAll();
}

void DataExchange::text(int id, std::string& value)
{
    if (m_failed)
        return;
    Control& control = m_dialog.control(id);
    if (m_saving)
        value = control.text();
    else
        control.setText(value);
}

namespace {

// An integer as a person types it: blanks around an optional sign and digits, nothing else.
bool parseInteger(const std::string& text, int& value)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    long long number = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    value = int(number);
    return true;
}

} // namespace

bool DataExchange::numberToRead(int id, int value, std::string& text)
{
    if (m_failed)
        return false;
    Control& control = m_dialog.control(id);
    if (!m_saving) {
        control.setText(std::to_string(value));
        return false;
    }
    text = control.text();
    return true;
}

void DataExchange::integer(int id, int& value)
{
    std::string text;
    if (!numberToRead(id, value, text))
        return;
    int parsed;
    if (!parseInteger(text, parsed))
        fail(id, "Please enter an integer.");
    else
        value = parsed;
}

// The typed number is kept in the field before its range is tested, as the framework this
// follows did: a failed range check leaves the new value in place.
void DataExchange::integer(int id, int& value, int minimum, int maximum)
{
    integer(id, value);
    if (m_failed || !m_saving || (value >= minimum && value <= maximum))
        return;
    char message[96];
    std::snprintf(message, sizeof message, "Please enter an integer between %d and %d.", minimum,
                  maximum);
    fail(id, message);
}

void DataExchange::integer(int id, int& value, int minimum, int maximum, bool used,
                           std::string_view name)
{
    std::string text;
    if (!numberToRead(id, value, text))
        return;
    int parsed;
    bool number = parseInteger(text, parsed);
    bool inRange = number && parsed >= minimum && parsed <= maximum;
    if (!used) {
        if (inRange)
            value = parsed;
        return;
    }
    // As the other checks: the typed number stays in the field even when it is out of range.
    if (number)
        value = parsed;
    if (!number) {
        fail(id, std::string(name) + ": please enter a whole number.");
    } else if (parsed < minimum || parsed > maximum) {
        char range[96];
        std::snprintf(range, sizeof range, ": please enter a whole number between %d and %d.",
                      minimum, maximum);
        fail(id, std::string(name) + range);
    }
}

void DataExchange::check(int id, bool& value)
{
    if (m_failed)
        return;
    auto& button = m_dialog.control<Button>(id);
    if (m_saving)
        value = button.isChecked();
    else
        button.setChecked(value);
}

void DataExchange::radio(int firstId, int& index)
{
    if (m_failed)
        return;
    const auto& controls = m_dialog.controls();
    size_t first = 0;
    while (first < controls.size() && controls[first]->id() != firstId)
        ++first;
    std::vector<Button*> group;
    for (size_t i = first; i < controls.size(); ++i) {
        Control& control = *controls[i];
        if (control.kind() != ControlKind::RadioButton ||
            (i > first && (control.tpl().style & ControlStyle::Group)))
            break;
        group.push_back(static_cast<Button*>(&control));
    }
    if (m_saving) {
        index = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                index = int(i);
        return;
    }
    // An exclusive group cannot be left with none checked; dialogs' groups can.
    QButtonGroup* exclusive = group.empty() ? nullptr : group[0]->button()->group();
    if (exclusive)
        exclusive->setExclusive(false);
    for (size_t i = 0; i < group.size(); ++i)
        group[i]->setChecked(int(i) == index);
    if (exclusive)
        exclusive->setExclusive(true);
}

void DataExchange::comboText(int id, std::string& value, bool byPrefix)
{
    if (m_failed)
        return;
    auto& combo = m_dialog.control<ComboBox>(id);
    if (m_saving)
        value = combo.text();
    else if (byPrefix)
        combo.selectPrefixOrSetText(value);
    else
        combo.selectOrSetText(value);
}

void DataExchange::listSelection(int id, int& index)
{
    if (m_failed)
        return;
    Control& control = m_dialog.control(id);
    if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
        if (m_saving)
            index = combo->currentIndex();
        else
            combo->setCurrentIndex(index);
    } else {
        auto& list = dynamic_cast<ListBox&>(control);
        if (m_saving)
            index = list.currentIndex();
        else
            list.setCurrentIndex(index);
    }
}
