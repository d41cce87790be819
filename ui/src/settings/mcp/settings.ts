// Deployment values of the connection screen, fixed when the interface is built: the connector
// key's product prefix and the connector settings pages of the assistants that sign in by themselves.
import { config } from "../../core/config";
import { connectorAddress } from "../../engine/connectors";

const env = import.meta.env;

export const mcpSettings = {
  keyPrefix: (env.VITE_MCP_KEY_PREFIX as string | undefined) ?? "dora_",
  pages: {
    claude: (env.VITE_MCP_CLAUDE_PAGE as string | undefined) ?? "https://claude.ai/settings/connectors",
    chatgpt: (env.VITE_MCP_CHATGPT_PAGE as string | undefined) ?? "https://chatgpt.com/#settings/Connectors",
  },
};

/** The service's MCP address without a key. */
export const plainConnectorAddress = (): string => connectorAddress(config.webOrigin);

export const consentKind = "mcp_dis_asistan";
export const consentVersion = "2026-09-25";
