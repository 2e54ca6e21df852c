/*
 * Turns the bytes of one mail into an IncomingMail. ReadMail parses them with GMime, copies the
 * headers, then lets PartWalk visit the tree of parts, which gathers body text in two buffers and
 * puts files straight into the result. Plain text and HTML stay apart until Finish, because which
 * of them becomes the mail's text is known only after the last part. So Finish has to run after
 * the walk, and the mail must outlive the PartWalk, which holds a reference to it.
 */
#include "apps/office/mail_reader.h"

#include <gmime/gmime.h>

#include <memory>

#include "apps/office/html_text.h"
#include "apps/office/plain_text.h"
#include "platform/cas/mail/gmime_library.h"
#include "platform/text/trim.h"
#include "platform/text/upper_case.h"

namespace office {

namespace {

constexpr std::size_t kMostParts = 200;

// unique_ptr calls its deleter only for a non-null pointer, so an Owned that was given null, as
// after a failed parse, needs no test here.
struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

std::string Text(const char* text) { return text ? text : ""; }

// The mailboxes of a list, groups opened.
void Mailboxes(InternetAddressList* list, std::vector<cas::MailAddress>& out) {
  // A null list ends the loop at once and adds nothing; groups within groups are reached by
  // recursion.
  for (int i = 0; list && i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(address))
      Mailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
    else if (INTERNET_ADDRESS_IS_MAILBOX(address))
      out.push_back({Text(internet_address_get_name(address)),
                     Text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
  }
}

// Writing the wrapper to a memory stream undoes the transfer encoding, such as base64. The byte
// array belongs to the stream, so the string is copied from it before the stream is released. A
// part without content gives an empty string.
std::string Decoded(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return "";
  Owned<GMimeStream> stream(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, stream.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
  return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len) : "";
}

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
  GMimeContentType* contentType = g_mime_object_get_content_type(object);
  return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

std::string MimeType(GMimeObject* object) {
  GMimeContentType* contentType = g_mime_object_get_content_type(object);
  if (!contentType) return "application/octet-stream";
  return text::LowerCase(Text(g_mime_content_type_get_media_type(contentType))) + "/" +
         text::LowerCase(Text(g_mime_content_type_get_media_subtype(contentType)));
}

class PartWalk {
 public:
  explicit PartWalk(IncomingMail& mail) : mail_(mail) {}

  static void Visit(GMimeObject* parent, GMimeObject* part, gpointer self) {
    static_cast<PartWalk*>(self)->Take(parent, part);
  }

  void Finish() {
    // A plain part of nothing but blanks does not count, so a mail whose plain version is empty
    // still yields its HTML text.
    if (!text::Trim(plain_).empty()) {
      mail_.text = plain_;
    } else if (!text::Trim(html_).empty()) {
      mail_.text = HtmlText(html_);
      mail_.textFromHtml = true;
    }
    if (tooMany_) mail_.passedOver.push_back("parts past the " + std::to_string(kMostParts) + "th");
  }

 private:
  void Take(GMimeObject* parent, GMimeObject* part) {
    // Containers use up none of the part limit; the walk visits their children by itself.
    if (GMIME_IS_MULTIPART(part)) return;
    // With the limit at 200, the 201st part is dropped and sets tooMany_; Finish then reports it
    // once, however many follow.
    if (++parts_ > kMostParts) {
      tooMany_ = true;
      return;
    }
    if (GMIME_IS_MESSAGE_PART(part)) {
      mail_.passedOver.push_back("a mail attached to the mail");
      return;
    }
    if (!GMIME_IS_PART(part)) return;
    GMimePart* leaf = GMIME_PART(part);
    const std::string name = Text(g_mime_part_get_filename(leaf));
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
    // A file name alone makes a part an attachment, so a named text/plain part goes to the files
    // and not into the body.
    const bool attached = !name.empty() || (disposition && g_mime_content_disposition_is_attachment(disposition));
    if (!attached && GMIME_IS_TEXT_PART(part) && (IsType(part, "text", "plain") || IsType(part, "text", "html"))) {
      // GMime hands over a newly allocated UTF-8 string, which is ours to release; g_free accepts
      // null.
      char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
      std::string& body = IsType(part, "text", "plain") ? plain_ : html_;
      if (text) body += (body.empty() ? "" : "\n\n") + std::string(text);
      g_free(text);
      return;
    }
    // A picture an HTML text shows within itself is part of that text.
    if (!attached && parent && IsType(parent, "multipart", "related") && g_mime_object_get_content_id(part)) {
      mail_.passedOver.push_back("a picture within the mail's HTML text");
      return;
    }
    mail_.files.push_back({name, MimeType(part), Decoded(leaf)});
  }

  IncomingMail& mail_;
  std::string plain_, html_;
  std::size_t parts_ = 0;
  bool tooMany_ = false;
};

}  // namespace

IncomingMail ReadMail(std::string_view bytes) {
  cas::UseGMime();
  IncomingMail mail;
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  Owned<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  if (!message) {
    mail.error = "it is no mail message";
    return mail;
  }
  std::vector<cas::MailAddress> from;
  Mailboxes(g_mime_message_get_from(message.get()), from);
  if (!from.empty()) mail.from = from.front();
  Mailboxes(g_mime_message_get_to(message.get()), mail.to);
  Mailboxes(g_mime_message_get_cc(message.get()), mail.to);
  mail.subject = Text(g_mime_message_get_subject(message.get()));
  mail.messageId = Text(g_mime_message_get_message_id(message.get()));
  PartWalk walk(mail);
  g_mime_message_foreach(message.get(), &PartWalk::Visit, &walk);
  walk.Finish();
  return mail;
}

}  // namespace office
