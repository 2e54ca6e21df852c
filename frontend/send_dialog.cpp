#include "frontend/send_dialog.h"

#include <string>

#include "common/environment.h"
#include "common/files.h"
#include "common/form.h"
#include "common/numbers.h"
#include "common/text.h"
#include "common/time_text.h"
#include "common/windows.h"
#include "frontend/group_file.h"
#include "picker/file_picker.h"
#include "queue/cas_call.h"
#include "queue/cas_error_text.h"
#include "common/message_log.h"
#include "queue/submission.h"

namespace frontend {

// --- Checks

namespace {

// Characters from (1-based) on, at most count of them, as the system's Copy.
std::string_view Slice(std::string_view text, std::size_t from, std::size_t count) {
  // Positions are 1-based, so 0 or a start past the end gives an empty text; without this test
  // substr would throw.
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

bool InRange(std::string_view text, int low, int high) {
  std::int16_t error = 0;
  // IntOf reports text that is no number through error, so such text is out of range whatever
  // value comes back.
  const int value = common::IntOf(text, error);
  return error == 0 && value >= low && value <= high;
}

int Sign(int value) { return (value > 0) - (value < 0); }

bool TwoDigits(std::string_view text) {
  return text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9';
}

// Reads two characters unchecked, so callers first make sure that TwoDigits holds.
int TwoDigitValue(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// 80-99 are 1980-1999 and 00-79 come after them, as in a packed date.
int CompareYears(std::string_view a, std::string_view b) {
  // Years that are not two digits still get an order, the plain text order, so the date comparison
  // has a result for them too.
  if (!TwoDigits(a) || !TwoDigits(b)) return Sign(a.compare(b));
  auto rank = [](std::string_view y) {
    const int year = TwoDigitValue(y);
    // Shifts the window to 0-99: 80 becomes 0, 99 becomes 19, 00 becomes 20 and 79 becomes 99. So
    // 99 sorts before 00, where a plain comparison would put it after.
    return year >= 80 ? year - 80 : year + 20;
  };
  return Sign(rank(a) - rank(b));
}

// DD-MM-YY naming a day that exists; every year of the window that divides
// by four is a leap year, 2000 included.
bool RealDate(std::string_view date) {
  // The length test comes first because the separators and the three parts are then read at fixed
  // positions.
  if (date.size() != 8 || date[2] != '-' || date[5] != '-') return false;
  const std::string_view dd = date.substr(0, 2), mm = date.substr(3, 2), yy = date.substr(6, 2);
  if (!TwoDigits(dd) || !TwoDigits(mm) || !TwoDigits(yy)) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int day = TwoDigitValue(dd), month = TwoDigitValue(mm);
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  // The table allows February 29 days, so day 29 needs this second look: 29-02-24 passes because
  // 24 % 4 is 0, while 29-02-23 leaves 3 and fails.
  return month != 2 || day < 29 || TwoDigitValue(yy) % 4 == 0;
}

}  // namespace

// A one-digit minute counts as tens, so the time is checked as it will be
// kept: 12:7 would be kept as 12:70. Only digits count; IntOf would also
// take a sign or a "$".
bool ValidSendTime(pc::CountedString<8>& time) {
  if (time.Size() < 4 || time.Size() > 5) return false;
  // 12:3 becomes 12:30, and a full 12:30 loses the extra zero again. 9:30 becomes 9:300, whose
  // first two characters are not both digits, so the hour must be typed with two.
  const std::string kept = (time.Str() + "0").substr(0, 5);
  const std::string_view k = kept;
  if (!TwoDigits(k.substr(0, 2)) || k[2] != ':' || !TwoDigits(k.substr(3, 2))) return false;
  if (!InRange(k.substr(0, 2), 0, 23) || !InRange(k.substr(3, 2), 0, 59)) return false;
  // The caller's text is replaced only when every test has passed; a refused entry stays as typed
  // and can be edited further.
  time = kept;
  return true;
}

DateCheck CheckSendDate(std::string_view date, std::string_view today) {
  // A send date the driver could not keep is asked again like a letter.
  if (!RealDate(date)) return kNotADate;
  // Year, month and day are compared in that order, each only when the ones before are equal.
  // 05-01-00 against 31-12-99 is decided by the year ranks 20 and 19 and counts as later.
  int order = CompareYears(Slice(date, 7, 2), Slice(today, 7, 2));
  if (order == 0) order = Sign(Slice(date, 4, 2).compare(Slice(today, 4, 2)));
  if (order == 0) order = Sign(Slice(date, 1, 2).compare(Slice(today, 1, 2)));
  return order > 0 ? kLater : order == 0 ? kSameDay : kEarlier;
}

// Drops the century so that the date has the DD-MM-YY form CheckSendDate expects: 24-12-1999
// becomes 24-12-99.
std::string TodayText() {
  const std::string date = common::DateText();
  return date.substr(0, 6) + date.substr(8, 2);
}

bool SendTimeInFuture(std::string_view time, std::string_view date, std::string_view today,
                      std::string_view timeText) {
  const DateCheck check = CheckSendDate(date, today);
  // With two digits in each part, text order is time order. The added seconds make the lengths
  // equal, and the test is strict: 14:30 is still ahead at 14:29:59 but no longer at 14:30:00.
  return check == kLater || (check == kSameDay && std::string(time) + ":00" > timeText);
}

bool JobReady(const PravenData& p, std::string_view path) {
  // A list of documents is separated by spaces, and only its first entry is looked up; without a
  // space the whole path is taken.
  const std::string_view first = path.substr(0, path.find(' '));
  // The number tested is the one in the form, so a group send also needs it filled in, although
  // the job itself is submitted from the group file.
  if (!common::FileFound(first) || p.send.faxNumber.Empty()) return false;
  if (p.config.sendTimeMode == 0) return true;
  return SendTimeInFuture(p.send.sendTime.View(), p.send.sendDate.View(), TodayText(), common::TimeText());
}

// --- The dialog

namespace {

constexpr std::string_view kLaterLabel = "Later    Time:            Date:";
// From the value's column on: where a later send's time and date lie, and
// the name of a group file.
constexpr int kTimeOffset = 15, kDateOffset = 32, kGroupOffset = 8;
constexpr std::uint8_t kSingle = 0, kGroup = 1;

env::WindowOps& Win() { return common::Windows(); }

std::string Padded(std::string_view text, std::int16_t width = 50) { return common::PadText(text, width, 0, ' '); }

// text written over base from position at on.
std::string Overlaid(std::string base, std::size_t at, std::string_view text) {
  if (base.size() < at + text.size()) base.resize(at + text.size(), ' ');
  base.replace(at, text.size(), text);
  return base;
}

struct SendDialog {
  PravenData& p;
  env::WindowHandle window = nullptr;
};

using common::FormPlace;
using common::FormStep;
using common::FormText;

std::string LaterShown(const queue::SendRecord& send) {
  return Overlaid(Overlaid(Padded(kLaterLabel), kTimeOffset, send.sendTime.View()), kDateOffset, send.sendDate.View());
}

// Sending now always sends at the current time and date.
std::string WhenShown(SendDialog& d) {
  queue::SendRecord& send = d.p.send;
  if (d.p.config.sendTimeMode != 0) return LaterShown(send);
  send.sendTime = common::TimeText().substr(0, 5);
  send.sendDate = TodayText();
  return Padded("Now" + std::string(45, ' '));
}

std::string TypeShown(SendDialog& d) {
  if (d.p.config.transmitType == kSingle) return Padded("Single");
  return Overlaid(Padded("Group "), kGroupOffset, "Filename of group    : " + Padded(d.p.GroupFileName.View(), 20));
}

// A file list that holds the group directory is shown without it.
std::string ShownFileList(SendDialog& d) {
  const PravenData& p = d.p;
  const std::string_view list = p.send.fileList.View();
  if (list.find(p.GroupDir.View()) == std::string_view::npos) return std::string(list);
  return std::string(Slice(list, p.GroupDir.Size() + 1, 255));
}

FormText FileList(SendDialog& d) { return d.p.send.fileList; }
FormText FaxNumber(SendDialog& d) { return d.p.send.faxNumber; }
FormText SenderName(SendDialog& d) { return d.p.send.senderName; }
FormText DestinationName(SendDialog& d) { return d.p.send.destinationName; }

// The time and the date of a later send; neither field is left invalid. Esc
// in the time goes on past the date to the dialog, unless the date must be
// asked.
FormStep EditSendLater(env::WindowHandle window, const FormPlace& place, queue::SendRecord& send,
                       pc::KeyText& key) {
  Win().WriteAt(window, place.column, place.row, LaterShown(send));
  const int column = place.column.Value();
  pc::CountedString<8> time = send.sendTime;
  do {
    time = common::TrimUpper(Win().EditField(window, column + kTimeOffset, place.row, 5, time.View(), "_", key));
  } while (!ValidSendTime(time));
  pc::CountedString<8> date = send.sendDate;
  if (key != pc::kEsc || CheckSendDate(date.View(), TodayText()) > kLater) {
    do {
      date = common::TrimUpper(Win().EditField(window, column + kDateOffset, place.row, 8, date.View(), "_", key));
    } while (CheckSendDate(date.View(), TodayText()) > kLater);
  }
  send.sendTime = time;
  send.sendDate = date;
  return common::FieldEnded(key);
}

void ChooseGroup(env::WindowHandle window, const FormPlace& place, PravenData& p, pc::KeyText& key) {
  Win().WriteAt(window, place.column, place.row, "Group ");
  Win().WriteAt(window, place.column.Value() + kGroupOffset, place.row, Padded("Filename of group    :", 45));
  ChooseGroupFile(p, key);
}

// The driver's answer follows the submission's lines, also when nothing
// could be submitted: it is then what the driver last answered.
void SendFax(PravenData& p) {
  const auto& send = p.send;
  if (p.config.transmitType == kSingle) {
    if (!JobReady(p, p.DocDir.Str() + send.fileList.Str())) return;
    common::AddLogLine(p.messageLog, "Begin send file " + send.fileList.Str());
    queue::SubmitTask(SubmitContextOf(p), p.config.taskKind, queue::TaskOf(send));
  } else {
    if (!JobReady(p, p.GroupDir.Str() + p.GroupFileName.Str())) return;
    common::AddLogLine(p.messageLog, "Begin send groupfile " + p.GroupFileName.Str());
    queue::SubmitSendRecordFile(SubmitContextOf(p), p.GroupFileName.View());
  }
  common::AddLogLine(p.messageLog, queue::CasErrorText(queue::LastCasResult()));
}

// Each listed document that is there goes as a single-file task; no fax
// number is needed.
void CopyToFax(PravenData& p) {
  // The added space closes the last name like the others, and the cut keeps the list within the
  // text capacity.
  const std::string list = (common::TrimUpper(p.send.fileList.View()) + " ").substr(0, common::kTextCapacity);
  std::uint8_t position = 0;
  while (position < list.size()) {
    const std::uint8_t before = position;
    const std::string item = common::NextListItem(list, " ", position);
    const std::string path = p.DocDir.Str() + item;
    if (common::FileFound(path)) {
      queue::SubmitSingleFile(p.messageLog, path, "\\", p.send.destinationName.View(), p.send.sendTime.View(),
                              p.send.sendDate.View());
    }
    // Ends the loop when the position stood still or, being eight bits wide, wrapped to a lower
    // value; otherwise the same names could be taken again without end.
    if (position <= before) break;
  }
}

void PickDocument(PravenData& p, pc::KeyText& key) {
  pc::CountedString<255> directory = p.DocDir;
  pc::CountedString<255> name;
  pc::CountedString<255> pattern = "*.PCX";
  picker::PickFile(PickerContextOf(p), directory, name, pattern, key, "Search", 0);
  if (name.Empty()) return;
  std::string chosen = name.Str();
  // The pattern is read after the picker has run. A name A with *.PCX becomes A.PCX, while *.
  // stands for a name without extension and adds nothing.
  if (pattern.View() != "*.") {
    const auto dot = pattern.View().find('.');
    if (dot != std::string_view::npos) chosen += pattern.View().substr(dot);
  }
  // Picking again adds to the list instead of replacing it. Trimming removes the leading space
  // that an empty list would leave.
  p.send.fileList = common::TrimUpper(p.send.fileList.Str() + " " + chosen);
}

// Space switches now and later; a later send then asks its time and date,
// whatever the key.
FormStep SwitchWhen(SendDialog& d, const FormPlace& place, pc::KeyText& key) {
  auto& config = d.p.config;
  if (key == pc::kSpace) config.sendTimeMode = config.sendTimeMode == 0 ? 1 : 0;
  if (config.sendTimeMode == 0) return FormStep::kStay;
  return EditSendLater(d.window, place, d.p.send, key);
}

// Space switches single and group; a group then asks for its file, whatever
// the key.
FormStep SwitchType(SendDialog& d, const FormPlace& place, pc::KeyText& key) {
  auto& config = d.p.config;
  if (key == pc::kSpace) config.transmitType = config.transmitType == kSingle ? kGroup : kSingle;
  if (config.transmitType == kGroup) ChooseGroup(d.window, place, d.p, key);
  return FormStep::kStay;
}

FormStep SendFaxRow(SendDialog& d) {
  SendFax(d.p);
  return FormStep::kStay;
}

FormStep CopyToFaxRow(SendDialog& d) {
  CopyToFax(d.p);
  return FormStep::kStay;
}

FormStep AskBack(SendDialog&, pc::KeyText&) {
  return Win().AskYesNo("Back to fax menu? ") ? FormStep::kLeave : FormStep::kStay;
}

FormStep SaveGroup(SendDialog& d, pc::KeyText&) {
  SaveGroupFile(d.p);
  return FormStep::kStay;
}

FormStep Messages(SendDialog& d, pc::KeyText&) {
  common::ShowSystemMessages(d.p.messageLog);
  return FormStep::kStay;
}

FormStep PickDocumentKey(SendDialog& d, pc::KeyText& key) {
  PickDocument(d.p, key);
  return FormStep::kStay;
}

FormStep ChooseGroupKey(SendDialog& d, pc::KeyText& key);

using SendForm = common::Form<SendDialog>;
using SendRow = common::FormRow<SendDialog>;

constexpr SendRow kRows[] = {
    {.label = "Send Now/Later   :", .shown = WhenShown, .action = SwitchWhen},
    {.label = "Transmit type    :", .shown = TypeShown, .action = SwitchType},
    {.label = "FileName         :", .field = FileList, .width = 255, .shown = ShownFileList, .shownWidth = 50},
    {.label = "FaxNumber        :", .field = FaxNumber, .width = 57, .shownWidth = 50},
    {.label = "Sender Name      :", .field = SenderName, .width = 57, .shownWidth = 50},
    {.label = "Destination Name :", .field = DestinationName, .width = 57, .shownWidth = 50},
    {.label = "SEND FAX          ", .command = SendFaxRow},
    {.label = "COPY TO FAX       ", .command = CopyToFaxRow},
};

namespace scan = pc::scan;
constexpr SendForm::CommandKey kCommandKeys[] = {
    {0, AskBack}, {scan::F2, SaveGroup}, {scan::F7, Messages}, {scan::F8, PickDocumentKey}, {scan::F9, ChooseGroupKey},
};

constexpr SendForm kSendForm{
    .bar = {.column = 1, .row = 1, .width = 18},
    .valueColumn = 21,
    .rows = kRows,
    .footer = "<ESC>-Quit  <F2>-Save  <F8>-Files  <F9>-GroupFile",
    .commandKeys = kCommandKeys,
};

// F9 writes on the transmit type's row, wherever that is.
FormStep ChooseGroupKey(SendDialog& d, pc::KeyText& key) {
  ChooseGroup(d.window, common::PlaceOfRow(kSendForm, SwitchType), d.p, key);
  return FormStep::kStay;
}

}  // namespace

void RunSendDialog(PravenData& p) {
  p.config.taskKind = cas::kKindSend;
  p.send.senderName = p.config.senderName;
  SendDialog dialog{p};
  common::RunDialog(common::kSendMenuWindow, kSendForm, dialog, dialog.window);
}

}  // namespace frontend
