// OutputFile: one generated file while it is written. The text is kept in
// a buffer of 64 KiB (a file that fits is written with one call, on Close;
// a stream write of 4 KiB or more goes to the file as it is)
// and goes to a temporary file made beside the target when the file is
// opened (same directory, so the final rename cannot cross file systems);
// Close hands it to the session, which
// renames it into place once the whole input file has succeeded. A file never
// closed (an error on the way) is removed with the object: no generated
// file is ever seen half-written, and an older file stays as it was.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace tidl {

class C_YaccToken;

class OutputFile {
 public:
  // Opens the temporary file for `target`; is_open() tells whether it could.
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool is_open() const { return m_text.fd >= 0; }
  // Made on first use: most makefile writers append to text() alone.
  std::ostream& stream() {
    if (!m_stream) m_stream.emplace(&m_text);
    return *m_stream;
  }
  // The text not yet written: what is appended here and what goes through
  // stream() stay in the order written (the stream keeps no buffer of its
  // own); appended here, it may grow past the buffer until the next stream
  // write or Close.
  std::string& text() { return m_text.text; }
  const std::string& target() const { return m_target; }
  // Writes and closes the text; false when writing failed (the temporary
  // file is then removed). A closed file waits in the session for its rename.
  bool Close();

 private:
  // The text as it is written: every write appended to one string, which
  // goes to the file (and is emptied) when the next write would not fit.
  class Text : public std::streambuf {
   public:
    static constexpr size_t kBuffer = 1 << 16;
    static constexpr size_t kDirect = 1 << 12;  // a stream write this large is not buffered
    Text() { text.reserve(kBuffer); }
    // Writes `size` bytes to the file; a failure is kept for Close.
    void Write(const char* data, size_t size);
    // Writes what the text holds and empties it.
    void Spill();

    std::string text;
    int fd = -1;
    bool failed = false;

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
  };

  std::string m_target;
  std::string m_temporary;
  Text m_text;
  std::optional<std::ostream> m_stream;
  bool m_handedOver = false;
};

// A generated file `target` that `element` writes: claimed for the run
// (a file an earlier element of the run wrote is error 0x80390046, unless
// `claim` is false because the caller claimed it), opened (0x80390009 when
// it cannot be) and announced unless -Q. A failure fails `element`.
// `notice` false: no notice (a file the caller announces its own way).
std::unique_ptr<OutputFile> OpenGenerated(C_YaccToken& element, const std::string& target, bool claim = true,
                                          bool notice = true);
// A file the developer completes (written once, then theirs): claimed as
// OpenGenerated does; when `target` exists it is kept, announced (notice
// 0x8039004B) unless -Q, and the answer is null; otherwise the file opened.
std::unique_ptr<OutputFile> OpenUserFile(C_YaccToken& element, const std::string& target);
// Closes `file` (nothing when null); a failed write fails `element` (0x80390009).
void CloseGenerated(C_YaccToken& element, std::unique_ptr<OutputFile> file);

}  // namespace tidl
