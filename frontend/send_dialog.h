#pragma once
// The "Send Menu" of the fax menu: a form over the send record, from which a
// job goes to the fax driver as one task, as a stored group file, or as one
// single-file task per listed document.
#include <string>
#include <string_view>

#include "frontend/praven_data.h"
#include "platform/pc/counted_string.h"

namespace frontend {

void RunSendDialog(PravenData& p);

// --- The checks of the form, kept apart from the window.

// HH:MM with hour 0-23 and minute 0-59; a one-digit minute counts as tens
// (12:3 is 12:30). A valid time is given back as its first five characters
// after a "0" is added.
bool ValidSendTime(pc::CountedString<8>& time);

enum DateCheck { kSameDay = 0, kLater = 1, kEarlier = 2, kNotADate = 3 };
// The entered DD-MM-YY against today's DD-MM-YY: year, then month, then day.
// Two-digit years are windowed as the packed date is (80-99 before 00-79).
// Anything but DD-MM-YY of a day that exists is kNotADate.
DateCheck CheckSendDate(std::string_view date, std::string_view today);

// Today as the form holds it: DD-MM-YY.
std::string TodayText();
// The form's time as the current clock compares it: "HH:MM" then seconds.
bool SendTimeInFuture(std::string_view time, std::string_view date, std::string_view today,
                      std::string_view timeText);

// Whether a job for path (cut before its first blank) may go: the file is
// there, the fax number is set, and a later send lies in the future.
bool JobReady(const PravenData& p, std::string_view path);

}  // namespace frontend
