// The X11 display's parts that need no server: key symbols to virtual keys, and writes to a dead socket.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/linux/quiet_pipe.h"
#include "platform/linux/x11_keys.h"
#include "platform/win32.h"

namespace {

// Each row pairs a key symbol with the virtual key the conversion must return: lower-case letters
// give the upper-case key, digits give themselves, and symbols without a mapping, such as '/',
// give 0.
TEST(X11Keys, KeySymbolsBecomeVirtualKeys) {
  struct Case {
    uint32_t keysym;
    uint32_t vk;
  };
  const Case cases[] = {
      {0x0020, VK_SPACE},  {0xFF51, VK_LEFT},    {0xFF52, VK_UP},   {0xFF53, VK_RIGHT}, {0xFF54, VK_DOWN},
      {'0', '0'},          {'9', '9'},           {'a', 'A'},        {'z', 'Z'},         {'Q', 'Q'},
      {0xFFE1, VK_SHIFT},  {0xFFE4, VK_CONTROL}, {0xFFE9, VK_MENU}, {0xFFBE, VK_F1},    {0xFFC9, VK_F1 + 11},
      {0xFF0D, VK_RETURN}, {0xFFFF, VK_DELETE},  {0xFFB5, 0},       {'/', 0},           {0x00E9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orvo_user::VirtualKeyFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST(QuietPipe, AWriteToAClosedPipeDoesNotEndTheProcessAndLeavesTheSignalStateAsItWas) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With the read end closed, the write below fails with EPIPE, which would end the process
  // through SIGPIPE unless something holds the signal off.
  close(fds[0]);
  sigset_t before;
  // The mask is read before the guard exists so it can be compared once the guard is gone.
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  {
    orvo_user::QuietPipe quiet;
    char byte = 1;
    EXPECT_EQ(write(fds[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
  }
  close(fds[1]);
  sigset_t after, pending;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGPIPE), sigismember(&before, SIGPIPE));
  sigpending(&pending);
  // No SIGPIPE may remain pending after the guard ends, or it could reach the process later.
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
