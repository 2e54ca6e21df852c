#pragma once
// GMime, the mail library the driver writes its mails with and the host
// reads mail with, made ready once per process.
namespace cas {

void UseGMime();

}  // namespace cas
