/*
 * Keys are read from real descriptors in a single thread: the few bytes a test writes wait in the
 * pipe's buffer until the keyboard reads them. Whether the writing end is still open decides if a
 * wait can end, so the tests choose when to close it.
 */
#include "console/pipe_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/key_printer.h"

namespace quarvo {
namespace {

// A pipe whose far end the test writes and closes.
struct Pipe {
  Pipe() { EXPECT_EQ(0, ::pipe(fds)); }
  ~Pipe() {
    ::close(fds[0]);
    closeWriter();
  }
  void write(const std::string& bytes) { ASSERT_EQ(ssize_t(bytes.size()), ::write(fds[1], bytes.data(), bytes.size())); }
  void closeWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    // The -1 keeps the destructor from closing the same number again after a test has closed the
    // writer itself.
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(PipeKeyboard, EachByteIsTheKeyThatTypesIt) {
  Pipe pipe;
  // The literal is split after \x1b because the hex escape would otherwise take in the "a". Esc
  // and "a" must come out as two keys, not as one Alt combination.
  pipe.write("yN3 \t\x1b" "a\r\nb\n\r\rq");
  // Without this the loop below would wait forever after "q", since -1 sets no time limit.
  pipe.closeWriter();
  PipeKeyboard keyboard(pipe.fds[0]);
  const std::vector<Key> expected = {{21, 'y'}, {49, 'N'}, {4, '3'},  {57, ' '},  {15, 9},   {1, 27},  {30, 'a'},
                                     {28, 13},  {48, 'b'}, {28, 13}, {28, 13}, {28, 13}, {16, 'q'}};
  std::vector<Key> keys;
  while (auto key = keyboard.next(-1)) keys.push_back(*key);
  EXPECT_EQ(expected, keys);  // CR LF is one Enter; LF CR and CR CR are two
}

TEST(PipeKeyboard, OnceTheInputHasEndedEveryWaitReturnsAtOnce) {
  Pipe pipe;
  pipe.write("y");
  PipeKeyboard keyboard(pipe.fds[0]);
  EXPECT_EQ((Key{21, 'y'}), keyboard.next(-1));
  EXPECT_FALSE(keyboard.next(0));  // nothing yet, but more may come
  EXPECT_FALSE(keyboard.ended());
  pipe.closeWriter();
  EXPECT_FALSE(keyboard.next(-1));  // would hang if the end were missed
  EXPECT_TRUE(keyboard.ended());
  EXPECT_FALSE(keyboard.next(-1));
  EXPECT_FALSE(keyboard.next(5.0));
}

TEST(PipeKeyboard, AnInputThatCannotBeReadHasEnded) {
  struct Case {
    const char* name;
    int fd;
  };
  const int devNull = ::open("/dev/null", O_RDONLY);
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  // read() reports the end at once on /dev/null, but fails on a directory and on a number that is
  // not open. A failure must count as the end too, or the endless wait would not return.
  const Case cases[] = {{"empty", devNull}, {"a directory", directory}, {"not open", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipeKeyboard keyboard(c.fd);
    EXPECT_FALSE(keyboard.next(-1));
    EXPECT_TRUE(keyboard.ended());
  }
  ::close(devNull);
  ::close(directory);
}

}  // namespace
}  // namespace quarvo
