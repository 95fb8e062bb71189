// The full-target quad of the 2-D passes: positions are clip coordinates.
float4 main(float3 position : POSITION) : SV_Position { return float4(position, 1); }
