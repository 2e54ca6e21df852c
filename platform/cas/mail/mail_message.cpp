/*
 * Builds a GMime message from an OutgoingMail and returns it as text. The headers are set first,
 * then the body: alone when there are no attachments, otherwise as the first part of a
 * multipart/mixed with the attachments after it in their order. GMime objects are reference
 * counted, and the Owned pointers here each give back one reference when they go.
 */
#include "platform/cas/mail/mail_message.h"

#include <gmime/gmime.h>
#include <unistd.h>

#include <memory>

#include "platform/cas/mail/gmime_library.h"

namespace cas {

namespace {

// Drops one reference instead of deleting: an object that a message or multipart also holds lives
// on until that holder lets go.
struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

std::string HostName() {
  // The buffer is zeroed and its last byte withheld from gethostname, so even a cut-off name ends
  // in a null.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
  return name;
}

Owned<GMimeObject> TextPart(const std::string& body) {
  GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
  g_mime_text_part_set_text(text, body.c_str());
  GMimePart* part = GMIME_PART(text);
  // The encoding is picked by looking at the content, so the text has to be set before this. The
  // constraint keeps the encoded body to 7-bit characters.
  g_mime_part_set_content_encoding(part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
  return Owned<GMimeObject>(GMIME_OBJECT(text));
}

Owned<GMimeObject> AttachedPart(const MailAttachment& attachment) {
  const std::size_t slash = attachment.mimeType.find('/');
  const std::string type = attachment.mimeType.substr(0, slash);
  const std::string subtype = slash == std::string::npos ? "octet-stream" : attachment.mimeType.substr(slash + 1);
  GMimePart* part = g_mime_part_new_with_type(type.c_str(), subtype.c_str());
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(attachment.bytes.data(), attachment.bytes.size()));
  // DEFAULT says that the bytes in the stream are not encoded yet; base64 is set on the part below
  // and applied when the message is written out.
  Owned<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, content.get());
  g_mime_part_set_filename(part, attachment.fileName.c_str());
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  return Owned<GMimeObject>(GMIME_OBJECT(part));
}

}  // namespace

std::string ComposeMail(const OutgoingMail& mail) {
  UseGMime();
  Owned<GMimeMessage> message(g_mime_message_new(TRUE));
  if (!mail.from.address.empty())
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, mail.from.name.c_str(),
                               mail.from.address.c_str());
  for (const MailAddress& to : mail.to)
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, to.name.c_str(), to.address.c_str());
  g_mime_message_set_subject(message.get(), mail.subject.c_str(), "utf-8");
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(message.get(), now);
  g_date_time_unref(now);
  char* id = g_mime_utils_generate_message_id(HostName().c_str());
  g_mime_message_set_message_id(message.get(), id);
  g_free(id);
  GMimeObject* headers = GMIME_OBJECT(message.get());
  if (!mail.inReplyTo.empty()) {
    // The id comes without its angle brackets, so "a@b" becomes "<a@b>" in both headers.
    const std::string reference = "<" + mail.inReplyTo + ">";
    g_mime_object_set_header(headers, "In-Reply-To", reference.c_str(), nullptr);
    g_mime_object_set_header(headers, "References", reference.c_str(), nullptr);
  }
  g_mime_object_set_header(headers, "Auto-Submitted", mail.autoSubmitted.c_str(), nullptr);
  Owned<GMimeObject> body = TextPart(mail.body);
  if (mail.attachments.empty()) {
    g_mime_message_set_mime_part(message.get(), body.get());
  } else {
    Owned<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    g_mime_multipart_add(mixed.get(), body.get());
    for (const MailAttachment& attachment : mail.attachments)
      g_mime_multipart_add(mixed.get(), AttachedPart(attachment).get());
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
  }
  // GMime allocates this text, so it is copied and then released with g_free; a null result gives
  // an empty string.
  char* text = g_mime_object_to_string(GMIME_OBJECT(message.get()), nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace cas
