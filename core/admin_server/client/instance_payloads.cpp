/*
 * Builds the request payloads of the instance and engine commands and decodes their replies, with
 * numbers in big-endian order. Requests are chained calls on a byte buffer, so the order of the
 * calls is the wire layout, and counts are written ahead of the lists they describe. Replies are
 * read field by field and give false as soon as a field cannot be read. Decoded entries are
 * appended to the caller's vector, so it is not cleared first and may hold entries even after a
 * false result.
 */
#include "instance_payloads.h"

#include "gx/bigendian.h"

namespace gx::tas::client {
namespace {

class Out {
 public:
  Out& u8(uint8_t v) {
    m_bytes.push_back(v);
    return *this;
  }
  // Grows the buffer first and then writes into its last two bytes, so the value needs no
  // alignment.
  Out& u16(uint16_t v) {
    m_bytes.resize(m_bytes.size() + 2);
    gx::be::put16(m_bytes.data() + m_bytes.size() - 2, v);
    return *this;
  }
  Out& u32(uint32_t v) {
    m_bytes.resize(m_bytes.size() + 4);
    gx::be::put32(m_bytes.data() + m_bytes.size() - 4, v);
    return *this;
  }
  // No length is written; the zero byte alone marks the end of the text.
  Out& text(const std::string& t) {
    m_bytes.insert(m_bytes.end(), t.begin(), t.end());
    m_bytes.push_back(0);
    return *this;
  }
  // Eight bytes: the port takes 32 bits here, as the address does.
  Out& id(const InstanceId& i) { return u32(i.address).u32(i.port); }
  // Writes the bare values without a count, so the caller must have written one before.
  Out& list(const std::vector<uint16_t>& values) {
    for (uint16_t v : values) u16(v);
    return *this;
  }
  // Moves the buffer out, so this is the last call on an Out. The result is a value, which lets it
  // outlive the temporary that a chained expression builds on.
  std::vector<uint8_t> bytes() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

// A plain cast would turn 65536 into 0; this gives 65535.
uint16_t Count(size_t n) { return static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n); }


}  // namespace

std::vector<uint8_t> EnumInstancesPayload(uint8_t scope) { return Out().u8(scope).bytes(); }

// One instance makes 12 bytes: operation and scope of one byte each, a count of two and an id of
// eight.
std::vector<uint8_t> InstanceRunPayload(uint8_t operation, uint8_t scope, const std::vector<InstanceId>& instances) {
  Out out;
  out.u8(operation).u8(scope).u16(Count(instances.size()));
  for (const InstanceId& i : instances) out.id(i);
  return out.bytes();
}

// Both counts stand before both lists, as nothing else marks where the instances end and the
// modules begin. One instance and two modules take 1 + 2 + 2 + 8 + 4 = 17 bytes.
std::vector<uint8_t> ReinitInstancesPayload(uint8_t scope, const std::vector<InstanceId>& instances,
                                            const std::vector<uint16_t>& modules) {
  Out out;
  out.u8(scope).u16(Count(instances.size())).u16(Count(modules.size()));
  for (const InstanceId& i : instances) out.id(i);
  return out.list(modules).bytes();
}

std::vector<uint8_t> EngineListPayload(const InstanceId& instance) { return Out().id(instance).bytes(); }

std::vector<uint8_t> EngineRunPayload(uint8_t operation, const InstanceId& instance,
                                      const std::vector<uint16_t>& engines) {
  return Out().u8(operation).id(instance).u16(Count(engines.size())).list(engines).bytes();
}

std::vector<uint8_t> RemoveEnginesPayload(const InstanceId& instance, const std::vector<uint16_t>& engines) {
  return Out().id(instance).u16(Count(engines.size())).list(engines).bytes();
}

// The two lists are runs of 16-bit numbers with no mark between them, so the order of the counts
// must match that of the lists.
std::vector<uint8_t> ReinitEnginesPayload(const InstanceId& instance, const std::vector<uint16_t>& engines,
                                          const std::vector<uint16_t>& modules) {
  return Out().id(instance).u16(Count(engines.size())).u16(Count(modules.size())).list(engines).list(modules).bytes();
}

std::vector<uint8_t> AddEnginesPayload(const InstanceId& instance, const std::vector<NewEngine>& engines) {
  Out out;
  out.id(instance).u16(Count(engines.size()));
  for (const NewEngine& e : engines) {
    // The property count covers texts and numbers together, and the two loops below must write
    // exactly that many.
    out.u32(e.port).u8(e.kind).u8(e.disabled ? 1 : 0).u16(Count(e.texts.size() + e.numbers.size()));
    // A property is name, tag and value, with tag 10 for a text and 40 for a 32-bit number, as
    // ReplyInstances reads them. "a" with the text "bc" takes six bytes: two for the name, one for
    // the tag, three for the value.
    for (const auto& [name, value] : e.texts) out.text(name).u8(10).text(value);
    for (const auto& [name, value] : e.numbers) out.text(name).u8(40).u32(value);
  }
  return out.bytes();
}

bool ReplyInstances(const Reply& reply, std::vector<InstanceEntry>* instances) {
  gx::be::Reader in(reply.data.data(), reply.data.size());
  uint16_t count = 0;
  if (!in.u16(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    InstanceEntry entry;
    uint16_t properties = 0;
    if (!in.u32(entry.id.address) || !in.u32(entry.id.port) || !in.u16(properties)) return false;
    for (uint16_t p = 0; p < properties; ++p) {
      std::string name, text;
      uint8_t tag = 0, small = 0;
      uint16_t middle = 0;
      uint32_t large = 0;
      if (!in.text(name) || !in.u8(tag)) return false;
      // The tag decides how many bytes the value has. With an unknown tag the next property could
      // not be found, so the reply is given up.
      const bool read = tag == 10 ? in.text(text) : tag == 20 ? in.u8(small) : tag == 30 ? in.u16(middle)
                        : tag == 40 ? in.u32(large) : false;
      if (!read) return false;
      // Other properties are read and dropped, because the reader has to move past them to reach
      // the next entry.
      if (name == "ClusterName") entry.clusterName = text;
    }
    instances->push_back(entry);
  }
  return true;
}

// Stops after the announced number of entries; bytes that follow them are not looked at.
bool ReplyInstanceTexts(const Reply& reply, std::vector<std::pair<InstanceId, std::string>>* texts) {
  gx::be::Reader in(reply.data.data(), reply.data.size());
  uint16_t count = 0;
  if (!in.u16(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    InstanceId id;
    std::string text;
    if (!in.u32(id.address) || !in.u32(id.port) || !in.text(text)) return false;
    texts->emplace_back(id, text);
  }
  return true;
}

bool ReplyEngines(const Reply& reply, std::vector<EngineEntry>* engines) {
  gx::be::Reader in(reply.data.data(), reply.data.size());
  uint16_t count = 0;
  if (!in.u16(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    EngineEntry e;
    // An entry is seven bytes: kind in one, port in four, number in two.
    if (!in.u8(e.kind) || !in.u32(e.port) || !in.u16(e.number)) return false;
    engines->push_back(e);
  }
  return true;
}

// The count is handed to the caller and does not limit the loop: texts are taken until the data
// ends, and the result is true only if nothing is left over.
bool ReplyEngineTexts(const Reply& reply, uint16_t* count, std::vector<std::string>* texts) {
  gx::be::Reader in(reply.data.data(), reply.data.size());
  if (!in.u16(*count)) return false;
  for (std::string text; in.remaining() && in.text(text);) texts->push_back(text);
  return in.remaining() == 0;
}

// The leading count is read to get past it; the numbers are then taken in pairs of bytes up to the
// end. A reply of six bytes gives two numbers, while one of seven gives the same two and false for
// the odd byte.
bool ReplyAddedEngines(const Reply& reply, std::vector<uint16_t>* numbers) {
  gx::be::Reader in(reply.data.data(), reply.data.size());
  uint16_t count = 0, number = 0;
  if (!in.u16(count)) return false;
  while (in.remaining() >= 2 && in.u16(number)) numbers->push_back(number);
  return in.remaining() == 0;
}

}  // namespace gx::tas::client
