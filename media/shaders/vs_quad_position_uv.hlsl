// The full-target quad with texture coordinates.
struct Output {
    float4 position : SV_Position;
    float2 uv : TEXCOORD;
};

Output main(float3 position : POSITION, float2 uv : TEXCOORD) {
    Output o;
    o.position = float4(position, 1);
    o.uv = uv;
    return o;
}
