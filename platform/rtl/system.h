#pragma once
// What the runtime's System unit gave: parameters, exit procedures, console
// text, directories, the heap. All DOS work goes through INT 21h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rtl {

int ParamCount();
// 0 is the program's own path; past the last parameter an empty text.
std::string ParamStr(int index);

// The new procedure runs first at the end; the chain goes on after it.
void AddExitProc(std::function<void()> proc);
[[noreturn]] void Halt(int code = 0);

// Standard output (handle 1) and input (handle 0). ReadLn gives the line
// without its end; at the end of input what was read so far.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
std::string ReadLn();

// Directories (I/O result).
void MkDir(std::string_view name);
void RmDir(std::string_view name);
void ChDir(std::string_view name);
// drive 0 is the current one, 1 A:, ...; gives "C:\FAX".
std::string GetDir(std::uint8_t drive = 0);
// Files by name (I/O result).
void Erase(std::string_view name);
void Rename(std::string_view oldName, std::string_view newName);

// The current program's heap; GetMem gives nullptr when nothing fits.
void* GetMem(std::size_t size);
void FreeMem(void* block, std::size_t size);
std::size_t MemAvail();
std::size_t MaxAvail();
std::size_t HeapUsedEnd();
void SetHeapEnd(std::size_t end);

// A real pause; keep it short.
void Delay(unsigned milliseconds);

}  // namespace rtl
