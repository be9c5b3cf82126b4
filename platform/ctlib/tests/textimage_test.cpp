// TEXT and IMAGE values: written in pieces through a descriptor's text
// pointer, read in pieces with ct_get_data, limited by the text size.
#include "ct_fixture.h"

namespace ct_test {
namespace {

class TextImageTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    Run(con_, "create table doc (id int, body text null, pic image null)");
    Run(con_, "insert into doc (id, body, pic) values (1, NULL, NULL)");
    Run(con_, "insert into doc (id, body, pic) values (2, 'other', NULL)");
  }

  // The descriptor of a column of row `id`, read the way the drivers do:
  // position with a zero-length ct_get_data, then ct_data_info.
  CS_IODESC Descriptor(int id, CS_INT column) {
    std::string sql = "select body, pic from doc where id = " + std::to_string(id);
    EXPECT_EQ(ct_command(cmd_, CS_LANG_CMD, sql.c_str(), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    EXPECT_EQ(ct_send(cmd_), CS_SUCCEED);
    CS_INT type;
    EXPECT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
    EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
    char none[1];
    CS_RETCODE rc = ct_get_data(cmd_, column, none, 0, nullptr);
    EXPECT_TRUE(rc == CS_SUCCEED || rc == CS_END_ITEM || rc == CS_END_DATA);
    CS_IODESC io;
    EXPECT_EQ(ct_data_info(cmd_, CS_GET, column, &io), CS_SUCCEED);
    ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
    return io;
  }

  // Writes the value in pieces of `piece` bytes through the descriptor.
  std::vector<CS_INT> Write(CS_IODESC io, const std::string& value, size_t piece) {
    EXPECT_EQ(ct_command(cmd_, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA), CS_SUCCEED);
    io.total_txtlen = static_cast<CS_INT>(value.size());
    io.log_on_update = CS_TRUE;
    EXPECT_EQ(ct_data_info(cmd_, CS_SET, CS_UNUSED, &io), CS_SUCCEED);
    for (size_t at = 0; at < value.size(); at += piece) {
      std::string part = value.substr(at, piece);
      EXPECT_EQ(ct_send_data(cmd_, part.data(), static_cast<CS_INT>(part.size())), CS_SUCCEED);
    }
    EXPECT_EQ(ct_send(cmd_), CS_SUCCEED);
    std::vector<CS_INT> types;
    Drain(cmd_, types, nullptr, nullptr);
    return types;
  }

  // Reads column `column` of row `id` in pieces; answers the value and
  // the results of each ct_get_data.
  std::pair<std::string, std::vector<CS_RETCODE>> Read(int id, CS_INT column, CS_INT piece) {
    std::string sql = "select body, pic from doc where id = " + std::to_string(id);
    ct_command(cmd_, CS_LANG_CMD, sql.c_str(), CS_NULLTERM, CS_UNUSED);
    ct_send(cmd_);
    CS_INT type;
    ct_results(cmd_, &type);
    EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
    std::string value;
    std::vector<CS_RETCODE> codes;
    for (int guard = 0; guard < 10000; ++guard) {
      std::vector<char> buf(static_cast<size_t>(piece));
      CS_INT len = -1;
      CS_RETCODE rc = ct_get_data(cmd_, column, buf.data(), piece, &len);
      codes.push_back(rc);
      if (rc == CS_FAIL) break;
      value.append(buf.data(), static_cast<size_t>(len));
      if (rc != CS_SUCCEED) break;
    }
    ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
    return {value, codes};
  }

};

TEST_F(TextImageTest, WriteAndReadInPiecesBothWays) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string image;
  for (int i = 0; i < 3000; ++i) image += static_cast<char>(i % 256);  // zero bytes included

  CS_IODESC io = Descriptor(1, 1);
  EXPECT_EQ(io.datatype, CS_TEXT_TYPE);
  EXPECT_EQ(std::string(io.name, static_cast<size_t>(io.namelen)), "doc.body");
  EXPECT_EQ(io.textptrlen, 16);
  EXPECT_EQ(io.total_txtlen, 0);
  EXPECT_EQ(Write(io, text, 1000), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  CS_IODESC pic = Descriptor(1, 2);
  EXPECT_EQ(pic.datatype, CS_IMAGE_TYPE);
  EXPECT_EQ(Write(pic, image, 777), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));

  auto [body, codes] = Read(1, 1, 4096);
  EXPECT_EQ(body, text);
  EXPECT_EQ(codes.back(), CS_END_ITEM);  // the body is not the last column
  auto [bytes, pieces] = Read(1, 2, 1000);
  EXPECT_EQ(bytes, image);
  EXPECT_EQ(pieces, (std::vector<CS_RETCODE>{CS_SUCCEED, CS_SUCCEED, CS_END_DATA}));  // the last piece ends it
  EXPECT_EQ(Read(2, 1, 64).first, "other");  // the other row is untouched
  EXPECT_EQ(Descriptor(1, 1).total_txtlen, static_cast<CS_INT>(text.size()));

  // The text size caps what the server sends.
  CS_INT size = 10;
  ASSERT_EQ(ct_options(con_, CS_SET, CS_OPT_TEXTSIZE, &size, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(Read(1, 1, 4096).first, text.substr(0, 10));
}

TEST_F(TextImageTest, BadDescriptorsAndOrder) {
  CS_IODESC io = Descriptor(1, 1);
  // Too many bytes for the length given, too few at ct_send.
  ASSERT_EQ(ct_command(cmd_, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA), CS_SUCCEED);
  io.total_txtlen = 4;
  ASSERT_EQ(ct_data_info(cmd_, CS_SET, CS_UNUSED, &io), CS_SUCCEED);
  EXPECT_EQ(ct_send_data(cmd_, const_cast<char*>("abcdef"), 6), CS_FAIL);
  EXPECT_EQ(ct_send_data(cmd_, const_cast<char*>("ab"), 2), CS_SUCCEED);
  EXPECT_EQ(ct_send(cmd_), CS_FAIL);
  // A descriptor whose name would reach into SQL, and a forged pointer.
  CS_IODESC evil = io;
  std::strcpy(evil.name, "doc.body = 'x'; drop table doc; --.body");
  evil.namelen = static_cast<CS_INT>(std::strlen(evil.name));
  EXPECT_EQ(Write(evil, "xy", 2), (std::vector<CS_INT>{CS_CMD_FAIL}));
  CS_IODESC forged = io;
  forged.textptr[9] ^= 1;
  EXPECT_EQ(Write(forged, "xy", 2), (std::vector<CS_INT>{CS_CMD_FAIL}));
  CS_IODESC gone = io;
  Run(con_, "delete from doc where id = 1");
  EXPECT_EQ(Write(gone, "xy", 2), (std::vector<CS_INT>{CS_CMD_FAIL}));
  EXPECT_EQ(Query(con_, "select count(*) from doc"), (std::vector<std::vector<std::string>>{{"1"}}));
  // ct_data_info on a column that is not text, and ct_send_data without a descriptor.
  Run(con_, "create table plain (v int)");
  Run(con_, "insert into plain values (1)");
  ct_command(cmd_, CS_LANG_CMD, "select v from plain", CS_NULLTERM, CS_UNUSED);
  ct_send(cmd_);
  CS_INT type;
  ct_results(cmd_, &type);
  ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr);
  EXPECT_EQ(ct_data_info(cmd_, CS_GET, 1, &io), CS_FAIL);
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
  ASSERT_EQ(ct_command(cmd_, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA), CS_SUCCEED);
  EXPECT_EQ(ct_send_data(cmd_, const_cast<char*>("ab"), 2), CS_FAIL);
  EXPECT_EQ(ct_send(cmd_), CS_FAIL);
  EXPECT_EQ(TakeMessages(con_).server.size(), 3u);
}

}  // namespace
}  // namespace ct_test
