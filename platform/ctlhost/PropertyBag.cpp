/*
 * Stores a control's properties in a list of entries and turns that list into JSON text and back.
 * Writers compare with the default first, then either drop the entry or take a cleared slot, so an
 * entry holds one kind of content: a value, a font or a picture. Readers give the default when the
 * entry is missing or of another kind. Reading text fills a separate bag that replaces this one
 * only at the end.
 */
#include "platform/ctlhost/PropertyBag.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/text/VbStrings.h"

namespace ctlhost {

namespace {

// Both sides go to upper case, so "Caption" finds "CAPTION".
bool SameName(std::string_view a, std::string_view b) { return text::UCase(a) == text::UCase(b); }

// These names are the ones FromJson tests for, so a change here must be made there too.
const char* TypeName(com::Value::Type t) {
  switch (t) {
    case com::Value::Type::kBool:
      return "Boolean";
    case com::Value::Type::kInteger:
      return "Integer";
    case com::Value::Type::kLong:
      return "Long";
    case com::Value::Type::kSingle:
      return "Single";
    case com::Value::Type::kDouble:
      return "Double";
    case com::Value::Type::kString:
      return "String";
    default:
      return "Empty";
  }
}

QJsonObject FontToJson(const StdFont& f) {
  QJsonObject o;
  o["Name"] = QString::fromStdString(f.Name());
  o["Size"] = f.Size();
  o["Weight"] = f.Weight();
  o["Italic"] = f.Italic();
  o["Underline"] = f.Underline();
  o["Strikethrough"] = f.Strikethrough();
  o["Charset"] = f.Charset();
  return o;
}

// A missing key, or one of the wrong JSON type, takes the default given here; the flags fall back
// to false and the charset to 0.
StdFont FontFromJson(const QJsonObject& o) {
  StdFont f;
  f.SetName(o["Name"].toString("MS Sans Serif").toStdString());
  f.SetSize(o["Size"].toDouble(8.25));
  f.SetWeight(o["Weight"].toInt(400));
  f.SetItalic(o["Italic"].toBool());
  f.SetUnderline(o["Underline"].toBool());
  f.SetStrikethrough(o["Strikethrough"].toBool());
  f.SetCharset(o["Charset"].toInt());
  return f;
}

}  // namespace

bool PropertyBag::SameValue(const com::Value& a, const com::Value& b) {
  using T = com::Value::Type;
  if (a.type() == T::kString || b.type() == T::kString) {
    // A text equals only a text: "1" and the number 1 differ.
    return a.type() == b.type() && a.ToString() == b.ToString();
  }
  if (a.IsObject() || b.IsObject()) return a == b;
  // Tested before the numbers, so that an empty value does not pass for 0.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  // The numeric type does not count: an Integer 5 equals a Double 5.0.
  return a.ToDouble() == b.ToDouble();
}

// The pointer goes into entries_ and holds only until an entry is added or dropped.
const PropertyBag::Entry* PropertyBag::Find(std::string_view name) const {
  for (const Entry& e : entries_) {
    if (SameName(e.name, name)) return &e;
  }
  return nullptr;
}

PropertyBag::Entry& PropertyBag::Slot(std::string_view name) {
  for (Entry& e : entries_) {
    if (SameName(e.name, name)) {
      // Clearing all three keeps an old font or picture from hiding the new content. The entry
      // keeps its place and the spelling of its first write.
      e.font.reset();
      e.picture.reset();
      e.value = com::Value();
      return e;
    }
  }
  entries_.push_back(Entry{std::string(name), {}, std::nullopt, nullptr});
  return entries_.back();
}

void PropertyBag::Drop(std::string_view name) {
  std::erase_if(entries_, [&](const Entry& e) { return SameName(e.name, name); });
}

com::Value PropertyBag::ReadProperty(std::string_view name, const com::Value& def) const {
  const Entry* e = Find(name);
  return e && !e->font && !e->picture ? e->value : def;
}

void PropertyBag::WriteProperty(std::string_view name, const com::Value& value,
                                const com::Value& def) {
  // An empty default means that there is none, so the value is stored whatever it is. With a
  // default of 100, writing 100 removes the entry and writing 50 stores it.
  if (!def.IsEmpty() && SameValue(value, def)) {
    Drop(name);
    return;
  }
  Slot(name).value = value;
}

StdFont PropertyBag::ReadFont(std::string_view name, const StdFont& def) const {
  const Entry* e = Find(name);
  return e && e->font ? *e->font : def;
}

void PropertyBag::WriteFont(std::string_view name, const StdFont& value, const StdFont& def) {
  if (value.SameAs(def)) {
    Drop(name);
    return;
  }
  Slot(name).font = value;
}

Picture PropertyBag::ReadPicture(std::string_view name) const {
  const Entry* e = Find(name);
  // An entry that holds a value or a font has a null picture, so it answers as a missing one does.
  return e ? e->picture : nullptr;
}

void PropertyBag::WritePicture(std::string_view name, const Picture& value) {
  if (!value || value->type() == StdPicture::kNone) {
    Drop(name);
    return;
  }
  Slot(name).picture = value;
}

bool PropertyBag::Has(std::string_view name) const { return Find(name) != nullptr; }

std::vector<std::string> PropertyBag::Keys() const {
  std::vector<std::string> keys;
  for (const Entry& e : entries_) keys.push_back(e.name);
  return keys;
}

std::string PropertyBag::ToJson() const {
  QJsonArray array;
  for (const Entry& e : entries_) {
    QJsonObject o;
    o["name"] = QString::fromStdString(e.name);
    if (e.font) {
      o["type"] = "Font";
      o["value"] = FontToJson(*e.font);
    } else if (e.picture) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      // The image is encoded in memory and then written as base64, since JSON holds only text.
      e.picture->Image().save(&buffer, "PNG");
      QJsonObject p;
      // The kind is kept beside the image because the PNG data does not tell it.
      p["kind"] = static_cast<int>(e.picture->type());
      p["png"] = QString::fromLatin1(png.toBase64());
      o["type"] = "Picture";
      o["value"] = p;
    } else {
      using T = com::Value::Type;
      o["type"] = TypeName(e.value.type());
      switch (e.value.type()) {
        case T::kBool:
          o["value"] = e.value.ToBool();
          break;
        case T::kString:
          o["value"] = QString::fromStdString(e.value.ToString());
          break;
        case T::kEmpty:
          break;
        default:
          // A double holds every 32-bit integer and every float exactly, so no number loses digits
          // here.
          o["value"] = e.value.ToDouble();
      }
    }
    array.append(o);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

bool PropertyBag::FromJson(std::string_view json, std::string* error) {
  QJsonParseError parse{};
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parse);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (parse.error != QJsonParseError::NoError) return fail(parse.errorString().toStdString());
  if (!doc.isArray()) return fail("not an array of properties");
  // Each failure below returns before the final move, which is what leaves this bag as it was.
  PropertyBag bag;
  for (const QJsonValue& item : doc.array()) {
    const QJsonObject o = item.toObject();
    const std::string name = o["name"].toString().toStdString();
    const QString type = o["type"].toString();
    const QJsonValue v = o["value"];
    if (name.empty()) return fail("a property without a name");
    // A name that comes twice, in whatever case, reuses its slot, so the later item wins. The
    // reference is good only for this round, as the next Slot may move the entries.
    Entry& e = bag.Slot(name);
    if (type == "Font") {
      e.font = FontFromJson(v.toObject());
    } else if (type == "Picture") {
      const QJsonObject p = v.toObject();
      QImage image;
      image.loadFromData(QByteArray::fromBase64(p["png"].toString().toLatin1()), "PNG");
      e.picture = StdPicture::FromImage(image, static_cast<StdPicture::Type>(p["kind"].toInt(1)));
    } else if (type == "Boolean") {
      e.value = com::Value(v.toBool());
    } else if (type == "Integer") {
      e.value = com::Value(static_cast<std::int16_t>(v.toInt()));
    } else if (type == "Long") {
      // Going through 64 bits and then unsigned also takes a number written without sign:
      // 2147483663 (0x8000000F) becomes -2147483633. A direct cast of such a double to 32 bits
      // signed would be undefined.
      e.value = com::Value(static_cast<std::int32_t>(
          static_cast<std::uint32_t>(static_cast<std::int64_t>(v.toDouble()))));
    } else if (type == "Single") {
      e.value = com::Value(static_cast<float>(v.toDouble()));
    } else if (type == "Double") {
      e.value = com::Value(v.toDouble());
    } else if (type == "String") {
      e.value = com::Value(v.toString().toStdString());
    } else if (type != "Empty") {
      // "Empty" needs no branch of its own, as Slot already left the value empty.
      return fail("unknown type of " + name);
    }
  }
  *this = std::move(bag);
  return true;
}

}  // namespace ctlhost
