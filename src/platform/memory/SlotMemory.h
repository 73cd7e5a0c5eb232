// The element blocks of the growable slots. A failed allocation is the fatal report of its text, and
// the slot keeps what it had, so an owner never writes past its block.
#pragma once

#include <cstddef>
#include <cstdint>

// A zero-filled block of count elements, or null (text reported) when count is negative or too large.
void* SlotAllocate(int32_t count, size_t elementSize, const char* failureText);
void SlotFree(void* block);
// Raises capacity by growBy (at least 1), keeping the first count elements; false (text reported) when the
// new block cannot be had, in which case block and capacity are unchanged.
bool SlotGrow(void** block, int32_t& capacity, int32_t count, int32_t growBy, size_t elementSize,
              const char* failureText);
// Reports an allocation failure of a container: the fatal report, which ends the run.
void ReportSlotFailure(const char* failureText);
