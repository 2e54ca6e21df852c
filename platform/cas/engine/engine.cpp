/*
 * Small helpers for engines: they recognise a local copy, keep a job's first page from being
 * negative and fill in the page header.
 */
#include "platform/cas/engine/engine.h"

#include <algorithm>
#include <ctime>

namespace cas {

bool IsLocalCopy(std::string_view dialString) { return dialString == "\\"; }

int FirstPageOf(const Job& job) { return std::max(job.firstPage, 0); }

PageHeader HeaderOf(const LineSink& sink, const std::string& faxIdentification, const std::string& senderName) {
  PageHeader header{faxIdentification, senderName, {}};
  if (const std::optional<pc::DateTime> now = sink.ClockTime()) {
    header.when = *now;
  } else {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
    header.when = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }
  return header;
}

}  // namespace cas
