import { defineConfig } from "vitest/config";

// End-to-end tests: the real host and headless Chromium. Files run one after another because the
// host's loopback ports are fixed and shared.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    pool: "forks",
  },
});
