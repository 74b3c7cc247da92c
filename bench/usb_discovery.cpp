// USB printer discovery over a sysfs tree of twenty devices, table lookups
// included (target 20 ms).
#include <benchmark/benchmark.h>

#include "printing/device/FiscUSBWinDeviceAPI.h"
#include "tests/support/SysfsFalso.h"

namespace {

void BM_DescobertaUSB(benchmark::State& state) {
    TSysfsFalso sysfs;
    sysfs.Vinte();
    for (auto _ : state) {
        TFiscUSBWinDeviceAPI api;
        api.RaizSysfs = sysfs.Raiz();
        api.HardwareType = TFiscUSBHardwareType::htPOSPrinter;
        int n = api.FindUSBPrinters();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(api.DeviceList[i].DeviceName());
    }
}
BENCHMARK(BM_DescobertaUSB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
